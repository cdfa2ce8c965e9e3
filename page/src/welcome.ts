// The first-run welcome view: greeting, checklist, shortcut presets and a try box.

import { invoke } from "./bridge";
import { button, element } from "./dom";
import { focusedName, type Controls } from "./focus";
import { presetAction, type WelcomeView } from "./models";
import type { PageState, TryCard, WelcomeDrawing } from "./state";

const refreshMs = 900;

export async function drawWelcome(state: PageState, app: HTMLElement, redraw: () => void): Promise<void> {
  const view = await invoke<WelcomeView>("welcome");
  const shown = state.shownView === "welcome" ? state.welcome : null;
  const focused = focusedName(state.controls);

  const controls: Controls = new Map();
  const { footer, done } = buildFooter(view, controls);
  const drawn: WelcomeDrawing = {
    root: shown?.root ?? element("div", "pell-welcome"),
    hero: buildHero(view),
    card: buildCard(view, redraw, controls),
    tryCard: shown?.tryCard ?? buildTryCard(state),
    footer,
  };
  const { label, box } = drawn.tryCard;
  controls.set("try", box);
  const tried = () => {
    const cheered = state.tryText.trim() !== "";
    label.textContent = cheered ? `✓ ${view.allSet}` : view.tryTitle;
    done.classList.toggle("cheered", cheered);
  };
  tried();
  box.placeholder = view.tryPlaceholder;
  // One handler at a time, for the labels of the answer on screen.
  box.oninput = () => {
    state.tryText = box.value;
    tried();
  };

  if (shown) {
    // The try card stays in the document while everything around it is drawn anew, so
    // that a refresh leaves the user's typing alone: its text, caret, scroll, undo
    // history and an input method's composition. The view keeps its scroll too.
    shown.hero.replaceWith(drawn.hero);
    shown.card.replaceWith(drawn.card);
    shown.footer.replaceWith(drawn.footer);
  } else {
    drawn.root.append(drawn.hero, drawn.card, drawn.tryCard.element, drawn.footer);
    app.replaceChildren(drawn.root);
  }
  state.shownView = "welcome";
  state.historyList = null;
  state.welcome = drawn;
  state.controls = controls;
  // Focusing scrolls the control into view, which would undo the kept position on every refresh.
  const focusOptions = { preventScroll: shown !== null };
  // The control of the same name takes over the focus: a keyboard user is not pulled away by a refresh.
  const refocused = focused === undefined ? undefined : controls.get(focused);
  if (refocused) {
    refocused.focus(focusOptions);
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

function buildHero(view: WelcomeView): HTMLDivElement {
  const hero = element("div", "pell-welcome-hero");
  hero.append(
    element("div", "pell-welcome-badge", "PELL"),
    element("h1", "pell-welcome-title", view.title),
    element("p", "pell-welcome-tagline", view.tagline),
    element("p", "pell-welcome-sub", view.subtitle),
  );
  return hero;
}

function buildCard(view: WelcomeView, redraw: () => void, controls: Controls): HTMLDivElement {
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
  return card;
}

// The try card of the first drawing, which the later ones keep.
function buildTryCard(state: PageState): TryCard {
  const node = element("div", "pell-try-card");
  const label = element("div", "pell-try-label");
  const box = element("textarea", "pell-try-box");
  box.rows = 3;
  box.dir = "auto";
  box.value = state.tryText;
  node.append(label, box);
  return { element: node, label, box };
}

function buildFooter(view: WelcomeView, controls: Controls): { footer: HTMLDivElement; done: HTMLButtonElement } {
  const footer = element("div", "pell-welcome-footer");
  const later = button("pell-secondary", view.skipLabel);
  const done = button("pell-primary", view.doneLabel);
  for (const node of [later, done]) {
    node.addEventListener("click", () => {
      invoke("finish_welcome").catch(() => {});
    });
  }
  footer.append(later, done);
  controls.set("later", later).set("done", done);
  return { footer, done };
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
