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

// The welcome view's try box with its label and card, which every drawing of the view keeps.
export interface TryCard {
  element: HTMLDivElement;
  label: HTMLDivElement;
  box: HTMLTextAreaElement;
}

// The parts of the welcome view on screen: a drawing replaces all but the try card.
export interface WelcomeDrawing {
  root: HTMLDivElement;
  hero: HTMLDivElement;
  card: HTMLDivElement;
  tryCard: TryCard;
  footer: HTMLDivElement;
}

export interface PageState {
  view: ViewName;
  searchText: string;
  copiedEntry: number | null;
  // Takes the copied mark off.
  copiedTimer: ReturnType<typeof setTimeout> | null;
  tryText: string;
  refreshTimer: ReturnType<typeof setTimeout> | null;
  labels: SettingsLabels;
  // The view whose drawing is on screen, and the history list when that is the history
  // view; the welcome drawing last on screen.
  shownView: ViewName | null;
  historyList: HistoryList | null;
  welcome: WelcomeDrawing | null;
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
    labels: {
      settingsTab: "Settings",
      historyTab: "History",
      searchPlaceholder: "Search...",
      emptyHistory: "No dictations yet",
      copied: "Copied",
    },
    shownView: null,
    historyList: null,
    welcome: null,
    controls: null,
  };
}
