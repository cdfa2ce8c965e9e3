// The shared menu component: a column of rows and separators, one Tab stop whose
// rows the arrow keys, Home and End walk through.

import { element } from "../dom";
import { modified, moveFocusByKeys, oneTabStop, type Controls, type Step } from "../focus";

export const separator = Symbol("separator");

export interface MenuRow {
  title: string;
  detail?: string;
  // Only an explicit false disables the row.
  enabled?: boolean;
  checked: boolean;
  onClick?: () => void;
  // Names the row across drawings, so that the focus stays on it.
  name?: string;
}

export type MenuItem = typeof separator | MenuRow;

const steps: Record<string, Step> = {
  ArrowUp: (index) => Math.max(index - 1, 0),
  ArrowDown: (index, count) => Math.min(index + 1, count - 1),
  Home: () => 0,
  End: (_, count) => count - 1,
};

// Only enabled rows with a handler take the focus; those with a name go into `controls`.
export function menu(items: readonly MenuItem[], controls?: Controls): HTMLDivElement {
  const root = element("div", "deck-menu");
  root.setAttribute("role", "menu");
  const stops: HTMLElement[] = [];
  for (const item of items) {
    if (item === separator) {
      root.append(separatorElement());
      continue;
    }
    const node = row(item);
    root.append(node);
    if (item.enabled === false || !item.onClick) continue;
    stops.push(node);
    if (item.name !== undefined) controls?.set(item.name, node);
  }
  oneTabStop(stops, 0, true);
  moveFocusByKeys(stops, steps);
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
  const activate = () => {
    if (!disabled && onClick) onClick();
  };
  node.addEventListener("click", activate);
  node.addEventListener("keydown", (event) => {
    if ((event.key !== "Enter" && event.key !== " ") || modified(event)) return;
    // Space would scroll the body. A held key acts once, as one click does.
    event.preventDefault();
    if (!event.repeat) activate();
  });
  return node;
}
