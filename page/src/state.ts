// What the page remembers for the life of the document.

import type { Controls } from "./focus";
import type { HistoryItem, SettingsLabels } from "./models";

export type ViewName = "settings" | "history" | "welcome";

// The history list on screen and the items it was last filled from, so that the
// copied mark can be put on and taken off without asking the program again; its
// entries by name, for the next filling to keep the focus, and the search box above it.
export interface HistoryList {
  element: HTMLDivElement;
  box: HTMLInputElement;
  items: HistoryItem[];
  entries: Controls;
}

export interface PageState {
  view: ViewName;
  searchText: string;
  copiedEntry: number | null;
  // Takes the copied mark off.
  copiedTimer: ReturnType<typeof setTimeout> | null;
  tryText: string;
  refreshTimer: ReturnType<typeof setTimeout> | null;
  // An input method is composing in the try box; a drawing that came meanwhile waits for its end.
  composing: boolean;
  drawAfterComposition: boolean;
  labels: SettingsLabels;
  // The view whose drawing is on screen, and the history list when that is the history view.
  shownView: ViewName | null;
  historyList: HistoryList | null;
  // The named controls of the drawing on screen, for the next drawing to keep the focus.
  controls: Controls | null;
}

export function viewFromQuery(query: string): ViewName {
  const view = new URLSearchParams(query).get("view");
  return view === "welcome" || view === "history" ? view : "settings";
}

export function initialState(query: string): PageState {
  return {
    view: viewFromQuery(query),
    searchText: "",
    copiedEntry: null,
    copiedTimer: null,
    tryText: "",
    refreshTimer: null,
    composing: false,
    drawAfterComposition: false,
    labels: {
      settingsTab: "Settings",
      historyTab: "History",
      searchPlaceholder: "Search...",
      emptyHistory: "No dictations yet",
      copied: "Copied",
    },
    shownView: null,
    historyList: null,
    controls: null,
  };
}
