// A stand-in for the program's command dispatcher: answers the page's commands with
// page models shaped like the real ones and records every call.
//
// Any object with `invoke(command, args)` resolving to { ok: true, json } or
// { ok: false, error } can take its place (for example one that forwards the
// calls to a real dispatcher over HTTP).

export function labels() {
  return {
    settingsTab: "Settings",
    historyTab: "History",
    searchPlaceholder: "Search",
    emptyHistory: "No dictations yet",
    copied: "COPIED",
  };
}

const separator = () => ({ kind: "separator" });
const row = (title, { detail = null, checked = false, action = null } = {}) => ({
  kind: "row",
  title,
  detail,
  enabled: action !== null,
  checked,
  action,
});

// The settings view for the default preferences, the core not running and one microphone.
export function settingsLines() {
  return [
    row("Pell is not running"),
    separator(),
    row("Shortcut", { detail: "Right Alt" }),
    row("Right Alt", { checked: true, action: "shortcut:right-alt" }),
    row("Left Alt", { action: "shortcut:left-alt" }),
    row("Right Ctrl", { action: "shortcut:right-ctrl" }),
    row("Left Ctrl", { action: "shortcut:left-ctrl" }),
    row("Right Super", { action: "shortcut:right-super" }),
    separator(),
    row("Hold or tap", { checked: true, action: "mode:both" }),
    row("Hold to talk", { action: "mode:hold" }),
    row("Tap to start and stop", { action: "mode:tap" }),
    separator(),
    row("Confirm before cancelling", { detail: "Esc x2", checked: true, action: "toggle:confirm_cancel" }),
    row("Press Return after typing", { action: "toggle:submits" }),
    row("Paragraphs", { checked: true, action: "toggle:paragraphs" }),
    row("Keep history", { checked: true, action: "toggle:keeps_history" }),
    row("Mute sounds", { action: "toggle:muted" }),
    separator(),
    row("Indicator"),
    row("Bottom center", { checked: true, action: "pill:bottom" }),
    row("Top center", { action: "pill:top" }),
    row("Top right", { action: "pill:top-right" }),
    row("Hidden", { action: "pill:hidden" }),
    separator(),
    row("Microphone"),
    row("System default", { checked: true, action: "mic:default" }),
    row("Studio Mic", { action: "mic:{0.0.1.00000000}:studio" }),
    separator(),
    row("Check for Updates", { action: "check-updates" }),
    row("Pell 0.2.0", { action: "about" }),
    row("Made by Ardwin", { action: "author" }),
  ];
}

export function historyItems() {
  return [
    { id: 31, text: "Send the draft to Mara before lunch.", app: "Mail", when: "now" },
    { id: 30, text: "Shopping list:\nmilk\nbread", app: null, when: "4m" },
    { id: 7, text: "Pneumonoultramicroscopicsilicovolcanoconiosis".repeat(3), app: "Notes", when: "2h" },
    { id: -3, text: "An entry from long ago", app: "Editor", when: "12d" },
  ];
}

// The welcome view while the core is not running.
export function welcomeView() {
  return {
    title: "Hi, I'm Pell",
    tagline: "Talk. It types.",
    subtitle: "Hold a key, say what you want to write, let go: your words land where your cursor is.",
    modelTitle: "Voice model",
    modelDetail: "Downloading voice model… (0%)",
    modelReady: false,
    modelPercent: 0,
    micTitle: "Microphone",
    micDetail: "Studio Mic",
    micReady: true,
    shortcutTitle: "Shortcut",
    shortcutDetail: "Starting keyboard watcher…",
    shortcutReady: false,
    shortcutLabel: "Right Alt",
    shortcuts: [
      { id: "right-alt", label: "Right Alt", active: true },
      { id: "left-alt", label: "Left Alt", active: false },
      { id: "right-ctrl", label: "Right Ctrl", active: false },
      { id: "left-ctrl", label: "Left Ctrl", active: false },
    ],
    tryTitle: "Try it",
    tryPlaceholder: "Hold Right Alt to talk, or tap it to start and stop",
    allSet: "You're all set!",
    doneLabel: "Done",
    skipLabel: "Later",
  };
}

export function fakeProgram() {
  const program = {
    calls: [],
    labels: labels(),
    lines: settingsLines(),
    items: historyItems(),
    welcome: welcomeView(),
    // Commands answered with an error text instead of running.
    failing: new Set(),
    // Commands whose next call waits for its release (see `hold`).
    gates: new Map(),
    commands: {
      settings: () => ({ labels: program.labels, lines: program.lines }),
      welcome: () => program.welcome,
      history: ({ query }) => {
        if (typeof query !== "string") throw new Error("invalid args `query` for command `history`");
        const needle = query.trim().toLowerCase();
        return program.items.filter((item) => item.text.toLowerCase().includes(needle));
      },
      act: ({ action }) => {
        const line = program.lines.find((l) => l.kind === "row" && l.action === action);
        if (line && action.startsWith("toggle:")) line.checked = !line.checked;
        if (action.startsWith("shortcut:")) {
          const id = action.slice("shortcut:".length);
          for (const preset of program.welcome.shortcuts) preset.active = preset.id === id;
        }
        return null;
      },
      copy_history: ({ id }) => {
        if (!program.items.some((item) => item.id === id)) throw new Error("entry not found");
        return null;
      },
      finish_welcome: () => null,
      ready: () => null,
    },
    async invoke(command, args) {
      program.calls.push({ command, args });
      const gate = program.gates.get(command);
      if (gate) {
        program.gates.delete(command);
        await gate;
      }
      const run = program.commands[command];
      if (!run) return { ok: false, error: `command ${command} not found` };
      if (program.failing.has(command)) return { ok: false, error: `${command} failed` };
      try {
        return { ok: true, json: JSON.stringify(run(args ?? {}) ?? null) };
      } catch (error) {
        return { ok: false, error: error.message };
      }
    },
    // Holds the next call of `command` until the returned function is called; it runs
    // then, on what the program holds by that time.
    hold(command) {
      let release;
      program.gates.set(command, new Promise((resolve) => (release = resolve)));
      return () => release();
    },
    named(command) {
      return program.calls.filter((call) => call.command === command);
    },
    commandNames() {
      return program.calls.map((call) => call.command);
    },
  };
  return program;
}
