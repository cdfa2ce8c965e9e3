// The shared menu component: a column of rows and separators.

import { element } from "../dom";

export const separator = Symbol("separator");

export interface MenuRow {
  title: string;
  detail?: string;
  // Only an explicit false disables the row.
  enabled?: boolean;
  checked: boolean;
  onClick?: () => void;
}

export type MenuItem = typeof separator | MenuRow;

export function menu(items: readonly MenuItem[]): HTMLDivElement {
  const root = element("div", "deck-menu");
  root.setAttribute("role", "menu");
  for (const item of items) root.append(item === separator ? separatorElement() : row(item));
  return root;
}

function separatorElement(): HTMLDivElement {
  const node = element("div", "deck-separator");
  node.setAttribute("role", "separator");
  return node;
}

function row(item: MenuRow): HTMLDivElement {
  const disabled = item.enabled === false;
  const detail = item.detail ? item.detail : undefined;
  const node = element("div", "deck-row");
  node.setAttribute("role", "menuitem");
  if (disabled) node.setAttribute("aria-disabled", "true");
  if (item.checked) node.setAttribute("aria-checked", "true");
  node.setAttribute("aria-label", detail === undefined ? item.title : `${item.title}, ${detail}`);
  node.append(
    element("span", "deck-row-check", item.checked ? "✓" : ""),
    element("span", "deck-row-title", item.title),
  );
  if (detail !== undefined) node.append(element("span", "deck-row-detail", detail));
  const onClick = item.onClick;
  node.addEventListener("click", () => {
    if (!disabled && onClick) onClick();
  });
  return node;
}
