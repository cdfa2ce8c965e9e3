// The page models as the program's commands answer them.

export interface SettingsLabels {
  settingsTab: string;
  historyTab: string;
  searchPlaceholder: string;
  emptyHistory: string;
  copied: string;
}

export type SettingsLine =
  | { kind: "separator" }
  | {
      kind: "row";
      title: string;
      detail: string | null;
      enabled: boolean;
      checked: boolean;
      action: string | null;
    };

export interface SettingsView {
  labels: SettingsLabels;
  lines: SettingsLine[];
}

export interface HistoryItem {
  id: number;
  text: string;
  app: string | null;
  when: string;
}

export interface ShortcutPreset {
  id: string;
  label: string;
  active: boolean;
}

// The action that chooses a preset. The welcome model carries a preset's id
// alone; choosing it is the shortcut action of that id, the one the settings
// view's shortcut row of the same id carries.
export function presetAction(preset: ShortcutPreset): string {
  return `shortcut:${preset.id}`;
}

export interface WelcomeView {
  title: string;
  tagline: string;
  subtitle: string;
  modelTitle: string;
  modelDetail: string;
  modelReady: boolean;
  modelPercent: number;
  micTitle: string;
  micDetail: string;
  micReady: boolean;
  shortcutTitle: string;
  shortcutDetail: string;
  shortcutReady: boolean;
  shortcutLabel: string;
  shortcuts: ShortcutPreset[];
  tryTitle: string;
  tryPlaceholder: string;
  allSet: string;
  doneLabel: string;
  skipLabel: string;
}
