// The history view's body: the search box and the list of dictations.

import { invoke } from "./bridge";
import { button, element } from "./dom";
import { focusedName, passFocus } from "./focus";
import type { HistoryItem, SettingsView } from "./models";
import type { HistoryList, PageState } from "./state";

const copiedMarkMs = 1200;
// Laying out megabytes of dictation stalls the page: an entry shows its start (the
// style sheet clamps it to a few lines) and a click copies the whole text by its id.
const shownLength = 2000;
const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });

// Fills `body` once both answers are in; the returned step runs after the body is on screen.
export async function fillHistoryBody(state: PageState, body: HTMLElement): Promise<() => void> {
  const view = await invoke<SettingsView>("settings");
  state.labels = view.labels;
  const items = await invoke<HistoryItem[]>("history", { query: state.searchText });

  const box = element("input", "pell-search");
  box.type = "search";
  box.dir = "auto";
  box.value = state.searchText;
  box.placeholder = state.labels.searchPlaceholder;
  const list: HistoryList = { element: element("div", "pell-history"), box, items: [], entries: new Map() };
  fillList(state, list, items);

  // One call per input event: no delay, no minimum length.
  box.addEventListener("input", () => {
    state.searchText = box.value;
    invoke<HistoryItem[]>("history", { query: state.searchText }).then(
      (answer) => fillList(state, list, answer),
      () => {},
    );
  });

  const wrap = element("div", "pell-search-wrap");
  wrap.append(box);
  body.append(wrap, list.element);
  return () => {
    state.historyList = list;
    box.focus();
  };
}

const entryName = (id: number) => `entry:${id}`;

// A keyboard user keeps their place in the list: the entry of the same id takes over the
// focus, else the nearest one left, else the search box. Focus elsewhere stays where it is.
function fillList(state: PageState, list: HistoryList, items: HistoryItem[]): void {
  const shown = list.entries;
  const focused = focusedName(shown);
  list.items = items;
  list.entries = new Map();
  const nodes = items.map((item) => {
    const node = entry(state, item);
    list.entries.set(entryName(item.id), node);
    return node;
  });
  if (items.length === 0) {
    list.element.replaceChildren(element("div", "pell-empty", state.labels.emptyHistory));
  } else {
    list.element.replaceChildren(...nodes);
  }
  if (focused !== undefined) passFocus(focused, shown, list.entries, list.box);
}

function entry(state: PageState, item: HistoryItem): HTMLButtonElement {
  const node = button("pell-entry", "");
  const meta = element("div", "pell-entry-meta");
  const copied = state.copiedEntry === item.id;
  meta.append(
    element("span", undefined, copied ? state.labels.copied : (item.app ?? "")),
    element("span", undefined, item.when),
  );
  // A dictation runs in the direction of its own script; the meta line keeps the page's.
  const text = element("div", "pell-entry-text", shownText(item.text));
  text.dir = "auto";
  node.append(text, meta);
  node.addEventListener("click", () => {
    invoke("copy_history", { id: item.id }).then(
      () => markCopied(state, item.id),
      () => {},
    );
  });
  return node;
}

// The longest run of whole graphemes within `shownLength` UTF-16 units, so that no
// symbol is drawn in pieces (a flag as a lone letter). Whether a grapheme ends at the
// cut depends only on the text before it and the code point after it, so only that
// much of a long entry is segmented.
function shownText(text: string): string {
  if (text.length <= shownLength) return text;
  const head = text.slice(0, shownLength + 2);
  const cut = graphemes.segment(head).containing(shownLength);
  return `${text.slice(0, cut?.index ?? shownLength)}…`;
}

// The mark lasts its full time from the last copy: a copy while it shows, of the same
// entry or another, puts it on that entry and starts its time again.
function markCopied(state: PageState, id: number): void {
  if (state.copiedTimer !== null) clearTimeout(state.copiedTimer);
  state.copiedEntry = id;
  refillShown(state);
  state.copiedTimer = setTimeout(() => {
    state.copiedTimer = null;
    state.copiedEntry = null;
    refillShown(state);
  }, copiedMarkMs);
}

function refillShown(state: PageState): void {
  const list = state.historyList;
  if (list) fillList(state, list, list.items);
}
