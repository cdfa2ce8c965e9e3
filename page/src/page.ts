// Drawing a view: each drawing asks the program afresh and replaces everything in `app`.

import { invoke } from "./bridge";
import { menu, separator, type MenuItem } from "./deck/menu";
import { button, element } from "./dom";
import { focusedName, focusShown, moveFocusByKeys, oneTabStop, type Controls, type Step } from "./focus";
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
  const controls: Controls = new Map();
  let afterShown: (() => void) | undefined;
  try {
    afterShown =
      view === "history" ? await fillHistoryBody(state, body) : await fillSettingsBody(state, body, redraw, controls);
  } catch (error) {
    // The view on screen stays, and so it stays the current one: its other tab can be tried again.
    if (state.shownView !== null) state.view = state.shownView;
    throw error;
  }

  // A row click redraws the same view: keep the list where the user left it.
  const oldBody = state.shownView === view ? app.querySelector<HTMLElement>(".pell-body") : null;
  const scrollTop = oldBody?.scrollTop ?? 0;
  const focused = focusedName(state.controls);
  const focusReplaced = app.contains(document.activeElement);
  app.replaceChildren(tabBar(state, view, redraw, controls), body);
  // When drawings overlap, the last one to land is on screen: its view is the current
  // one, so that its other tab still answers a click.
  state.view = view;
  state.shownView = view;
  state.historyList = null;
  state.controls = controls;
  body.scrollTop = scrollTop;
  // A keyboard user stays on the row or tab they acted on; the list is already where it was.
  const kept = focused === undefined ? undefined : controls.get(focused);
  if (kept) {
    kept.focus({ preventScroll: true });
  } else if (focusReplaced && view === "settings") {
    // The control is gone (a microphone unplugged meanwhile, or the history view's
    // controls): the menu's stop takes over, or the selected tab when no row acts.
    const stop = body.querySelector<HTMLElement>(".deck-row[tabindex='0']") ?? controls.get(tabName(view));
    if (stop) focusShown(stop);
  }
  // The history view's list goes on screen, and its search box takes the focus.
  afterShown?.();
}

const rowName = (action: string) => `row:${action}`;
const tabName = (view: ViewName) => `tab:${view}`;

// Two tabs: either arrow goes to the other one.
const tabSteps: Record<string, Step> = {
  ArrowLeft: (index, count) => (index + count - 1) % count,
  ArrowRight: (index, count) => (index + 1) % count,
};

// Enter and Space pick the focused tab, as a click does.
function tabBar(state: PageState, shown: ViewName, redraw: () => void, controls: Controls): HTMLElement {
  const bar = element("nav", "pell-tabs");
  bar.setAttribute("role", "tablist");
  const tabs: [ViewName, string][] = [
    ["settings", state.labels.settingsTab],
    ["history", state.labels.historyTab],
  ];
  const stops = tabs.map(([view, label]) => {
    const tab = button("pell-tab", label);
    tab.setAttribute("role", "tab");
    tab.setAttribute("aria-selected", String(view === shown));
    tab.addEventListener("click", () => {
      if (state.view === view) return;
      state.view = view;
      redraw();
    });
    controls.set(tabName(view), tab);
    return tab;
  });
  // Focus moves along the bar but the selected tab stays its stop.
  oneTabStop(stops, tabs.map(([view]) => view).indexOf(shown), false);
  moveFocusByKeys(stops, tabSteps);
  bar.append(...stops);
  return bar;
}

async function fillSettingsBody(
  state: PageState,
  body: HTMLElement,
  redraw: () => void,
  controls: Controls,
): Promise<undefined> {
  const view = await invoke<SettingsView>("settings");
  state.labels = view.labels;
  const items = view.lines.map((line) => menuItem(line, redraw));
  body.append(menu(items, controls));
  return undefined;
}

function menuItem(line: SettingsLine, redraw: () => void): MenuItem {
  if (line.kind === "separator") return separator;
  const item: MenuItem = { title: line.title, enabled: line.enabled, checked: line.checked };
  if (line.detail !== null) item.detail = line.detail;
  const action = line.action;
  // Drawn again whatever the answer: a refused action shows the unchanged state.
  if (action !== null) {
    item.onClick = () => void invoke("act", { action }).then(redraw, redraw);
    item.name = rowName(action);
  }
  return item;
}
