// The first-run welcome view: greeting, checklist, shortcut presets and a try box.

import { invoke } from "./bridge";
import { button, element } from "./dom";
import { focusedName, type Controls } from "./focus";
import { presetAction, type WelcomeView } from "./models";
import type { PageState } from "./state";

const refreshMs = 900;

export async function drawWelcome(state: PageState, app: HTMLElement, redraw: () => void): Promise<void> {
  const view = await invoke<WelcomeView>("welcome");
  // Replacing the try box mid-composition would drop what the input method is
  // composing: draw once it has ended (compositionend asks for the view again).
  if (state.composing) {
    state.drawAfterComposition = true;
    return;
  }

  const oldRoot = state.shownView === "welcome" ? app.querySelector<HTMLElement>(".pell-welcome") : null;
  const focused = focusedName(state.controls);
  const oldBox = oldRoot?.querySelector<HTMLTextAreaElement>(".pell-try-box") ?? null;
  // The view is redrawn while the user reads and types: keep where they were. Read
  // before the old view goes, since a detached element has no scroll position.
  const scrollTop = oldRoot?.scrollTop ?? 0;

  const { root, box, controls } = buildWelcome(state, view, redraw);
  app.replaceChildren(root);
  state.shownView = "welcome";
  state.historyList = null;
  state.controls = controls;
  root.scrollTop = scrollTop;
  // Focusing scrolls the control into view, which would undo the kept position on every refresh.
  const focusOptions = { preventScroll: oldRoot !== null };
  // The control of the same name takes over the focus: a keyboard user is not pulled away by a refresh.
  const refocused = focused === undefined ? undefined : controls.get(focused);
  if (refocused) {
    refocused.focus(focusOptions);
    if (refocused === box && oldBox) {
      box.setSelectionRange(oldBox.selectionStart, oldBox.selectionEnd, oldBox.selectionDirection);
    }
  } else if (view.modelReady && state.tryText.length === 0) {
    box.focus(focusOptions);
  }

  if (state.refreshTimer !== null) clearTimeout(state.refreshTimer);
  state.refreshTimer = null;
  if (!view.modelReady || !view.shortcutReady) {
    state.refreshTimer = setTimeout(() => {
      state.refreshTimer = null;
      if (state.view === "welcome") redraw();
    }, refreshMs);
  }
}

function buildWelcome(
  state: PageState,
  view: WelcomeView,
  redraw: () => void,
): { root: HTMLDivElement; box: HTMLTextAreaElement; controls: Controls } {
  const controls: Controls = new Map();
  const hero = element("div", "pell-welcome-hero");
  hero.append(
    element("div", "pell-welcome-badge", "PELL"),
    element("h1", "pell-welcome-title", view.title),
    element("p", "pell-welcome-tagline", view.tagline),
    element("p", "pell-welcome-sub", view.subtitle),
  );

  const card = element("div", "pell-welcome-card");
  card.append(
    checkRow(view.modelReady, view.modelTitle, view.modelDetail, view.modelPercent),
    checkRow(view.micReady, view.micTitle, view.micDetail),
    checkRow(view.shortcutReady, view.shortcutTitle, view.shortcutDetail),
  );
  const presets = element("div", "pell-presets");
  for (const preset of view.shortcuts) {
    const node = button(preset.active ? "pell-preset active" : "pell-preset", preset.label);
    const action = presetAction(preset);
    // Drawn again whatever the answer: a refused choice shows the unchanged state.
    node.addEventListener("click", () => {
      invoke("act", { action }).then(redraw, redraw);
    });
    controls.set(action, node);
    presets.append(node);
  }
  card.append(presets);

  const cheered = () => state.tryText.trim() !== "";
  const tryLabel = () => (cheered() ? `✓ ${view.allSet}` : view.tryTitle);
  const tryCard = element("div", "pell-try-card");
  const label = element("div", "pell-try-label", tryLabel());
  const box = element("textarea", "pell-try-box");
  box.rows = 3;
  box.value = state.tryText;
  box.placeholder = view.tryPlaceholder;
  tryCard.append(label, box);

  const footer = element("div", "pell-welcome-footer");
  const later = button("pell-secondary", view.skipLabel);
  const done = button("pell-primary", view.doneLabel);
  done.classList.toggle("cheered", cheered());
  for (const node of [later, done]) {
    node.addEventListener("click", () => {
      invoke("finish_welcome").catch(() => {});
    });
  }
  footer.append(later, done);
  controls.set("try", box).set("later", later).set("done", done);

  box.addEventListener("input", () => {
    state.tryText = box.value;
    label.textContent = tryLabel();
    done.classList.toggle("cheered", cheered());
  });
  box.addEventListener("compositionstart", () => {
    state.composing = true;
  });
  box.addEventListener("compositionend", () => {
    state.composing = false;
    if (!state.drawAfterComposition) return;
    state.drawAfterComposition = false;
    redraw();
  });

  const root = element("div", "pell-welcome");
  root.append(hero, card, tryCard, footer);
  return { root, box, controls };
}

function checkRow(ready: boolean, title: string, detail: string, percent?: number): HTMLDivElement {
  const row = element("div", "pell-check-row");
  const copy = element("div", "pell-check-copy");
  copy.append(element("div", "pell-check-title", title), element("div", "pell-check-detail", detail));
  if (percent !== undefined && !ready) {
    const track = element("div", "pell-progress-track");
    const fill = element("div", "pell-progress-fill");
    fill.style.width = `${Math.min(100, Math.max(6, percent))}%`;
    track.append(fill);
    copy.append(track);
  }
  row.append(element("span", ready ? "pell-dot ready" : "pell-dot pending", ready ? "✓" : "•"), copy);
  return row;
}
