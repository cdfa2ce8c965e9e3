// Drawing a view: each drawing asks the program afresh and replaces everything in `app`.

import { invoke } from "./bridge";
import { menu, separator, type MenuItem } from "./deck/menu";
import { button, element } from "./dom";
import { fillHistoryBody } from "./history";
import type { SettingsLine, SettingsView } from "./models";
import type { PageState, ViewName } from "./state";
import { drawWelcome } from "./welcome";

// Resolves when the drawing is on screen; rejects, leaving the screen as it was, when a command fails.
export async function draw(state: PageState, app: HTMLElement): Promise<void> {
  const redraw = () => {
    draw(state, app).catch(() => {});
  };
  const view = state.view;
  if (view === "welcome") return drawWelcome(state, app, redraw);

  const body = element("div", "pell-body");
  let afterShown: (() => void) | undefined;
  try {
    afterShown = view === "history" ? await fillHistoryBody(state, body) : await fillSettingsBody(state, body, redraw);
  } catch (error) {
    // The view on screen stays, and so it stays the current one: its other tab can be tried again.
    if (state.shownView !== null) state.view = state.shownView;
    throw error;
  }

  // A row click redraws the same view: keep the list where the user left it.
  const oldBody = state.shownView === view ? app.querySelector<HTMLElement>(".pell-body") : null;
  const scrollTop = oldBody?.scrollTop ?? 0;
  app.replaceChildren(tabBar(state, view, redraw), body);
  // When drawings overlap, the last one to land is on screen: its view is the current
  // one, so that its other tab still answers a click.
  state.view = view;
  state.shownView = view;
  state.historyList = null;
  body.scrollTop = scrollTop;
  afterShown?.();
}

function tabBar(state: PageState, shown: ViewName, redraw: () => void): HTMLElement {
  const bar = element("nav", "pell-tabs");
  bar.setAttribute("role", "tablist");
  const tabs: [ViewName, string][] = [
    ["settings", state.labels.settingsTab],
    ["history", state.labels.historyTab],
  ];
  for (const [view, label] of tabs) {
    const tab = button("pell-tab", label);
    tab.setAttribute("role", "tab");
    tab.setAttribute("aria-selected", String(view === shown));
    tab.addEventListener("click", () => {
      if (state.view === view) return;
      state.view = view;
      redraw();
    });
    bar.append(tab);
  }
  return bar;
}

async function fillSettingsBody(state: PageState, body: HTMLElement, redraw: () => void): Promise<undefined> {
  const view = await invoke<SettingsView>("settings");
  state.labels = view.labels;
  body.append(menu(view.lines.map((line) => menuItem(line, redraw))));
  return undefined;
}

function menuItem(line: SettingsLine, redraw: () => void): MenuItem {
  if (line.kind === "separator") return separator;
  const item: MenuItem = { title: line.title, enabled: line.enabled, checked: line.checked };
  if (line.detail !== null) item.detail = line.detail;
  const action = line.action;
  // Drawn again whatever the answer: a refused action shows the unchanged state.
  if (action !== null) item.onClick = () => void invoke("act", { action }).then(redraw, redraw);
  return item;
}
