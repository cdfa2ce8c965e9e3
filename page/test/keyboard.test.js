// The settings and history views with the keyboard alone: the menu and the tab bar
// are one Tab stop each, the keys move among their controls and act on them, and
// the focus stays where it was across the redraw that an action causes.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, screenshot, settle, browserForFile, until } from "./support/browser.js";
import { down, focusedControl, pressKeys, up } from "./support/keyboard.js";
import { fakeProgram } from "./support/program.js";

const session = browserForFile();

// The menu has one stop, the focused row when it has one; the other rows that act
// have -1 and the rest none. The selected tab is the tab bar's stop.
const stops = (page) =>
  page.evaluate(() => {
    const tabIndex = (n) => n.getAttribute("tabindex");
    const rows = [...document.querySelectorAll(".deck-row")];
    return {
      menu: rows.filter((n) => tabIndex(n) === "0").map((n) => n.querySelector(".deck-row-title").textContent),
      disabledFocusable: rows.filter((n) => n.getAttribute("aria-disabled") === "true" && tabIndex(n) !== null).length,
      enabledOut: rows.filter((n) => n.getAttribute("aria-disabled") !== "true" && tabIndex(n) === null).length,
      tabs: [...document.querySelectorAll(".pell-tab")].filter((n) => tabIndex(n) === "0").map((n) => n.textContent),
    };
  });

// The focused control lies inside the window and, for a row, inside the scrolling body.
const shownWhole = (page) =>
  page.evaluate(() => {
    const node = document.activeElement.getBoundingClientRect();
    const body = document.querySelector(".pell-body").getBoundingClientRect();
    const inside = (outer) => node.top >= outer.top && node.bottom <= outer.bottom;
    const isRow = document.activeElement.getAttribute("role") === "menuitem";
    return inside({ top: 0, bottom: window.innerHeight }) && (!isRow || inside(body));
  });

// Each from a freshly opened settings view: the keys, then where the focus is, what
// the page sent (a command and its action) and the view on screen.
const redrawAfter = (action) => [`act ${action}`, "settings"];
const cases = [
  { name: "Tab reaches the selected tab first", keys: ["Tab"], focus: "Settings tab" },
  {
    name: "the second Tab reaches the first row that acts, past the status and the header",
    keys: ["Tab", "Tab"],
    focus: "Right Alt",
  },
  { name: "Shift+Tab leaves the menu for the tab bar", keys: ["Tab", "Tab", "Shift+Tab"], focus: "Settings tab" },
  { name: "Down goes to the next row", keys: ["Tab", "Tab", "ArrowDown"], focus: "Left Alt" },
  { name: "Up on the first row stays there", keys: ["Tab", "Tab", "ArrowUp"], focus: "Right Alt" },
  { name: "Down passes over a separator", keys: ["Tab", "Tab", ...down(5)], focus: "Hold or tap" },
  { name: "Up passes over a separator and a header", keys: ["Tab", "Tab", "End", ...up(5)], focus: "Hidden" },
  { name: "End goes to the last row, scrolled into view", keys: ["Tab", "Tab", "End"], focus: "Made by Ardwin" },
  { name: "Down on the last row stays there", keys: ["Tab", "Tab", "End", "ArrowDown"], focus: "Made by Ardwin" },
  { name: "Home goes back to the first row", keys: ["Tab", "Tab", "End", "Home"], focus: "Right Alt" },
  {
    name: "Enter acts on the row, which keeps the focus after the redraw",
    keys: ["Tab", "Tab", "ArrowDown", "Enter"],
    focus: "Left Alt",
    sent: redrawAfter("shortcut:left-alt"),
  },
  {
    name: "Space acts on a row far down, which stays in view after the redraw",
    keys: ["Tab", "Tab", "End", ...up(3), "Space"],
    focus: "Studio Mic",
    sent: redrawAfter("mic:{0.0.1.00000000}:studio"),
  },
  {
    name: "a toggle acted on twice keeps the focus through both redraws",
    keys: ["Tab", "Tab", ...down(12), "Space", "Enter"],
    focus: "Mute sounds",
    sent: [...redrawAfter("toggle:muted"), ...redrawAfter("toggle:muted")],
  },
  {
    name: "after a redraw, Shift+Tab and Tab come back to the row acted on",
    keys: ["Tab", "Tab", ...down(8), "Enter", "Shift+Tab", "Tab"],
    focus: "Confirm before cancelling",
    sent: redrawAfter("toggle:confirm_cancel"),
  },
  {
    name: "a held Enter acts once",
    keys: ["Tab", "Tab", "down:Enter", "down:Enter", "down:Enter", "up:Enter"],
    focus: "Right Alt",
    sent: redrawAfter("shortcut:right-alt"),
  },
  {
    name: "keys with a modifier are left to the browser",
    keys: ["Tab", "Tab", "Alt+ArrowDown", "Control+Enter", "Shift+Space"],
    focus: "Right Alt",
    // Alt+ArrowDown scrolls the body smoothly, which may take the row out of view.
    scrolls: true,
  },
  { name: "Right moves to the other tab without picking it", keys: ["Tab", "ArrowRight"], focus: "History tab" },
  {
    name: "Right on the last tab comes round to the first",
    keys: ["Tab", ...Array(2).fill("ArrowRight")],
    focus: "Settings tab",
  },
  { name: "Left on the first tab comes round to the last", keys: ["Tab", "ArrowLeft"], focus: "History tab" },
  {
    name: "Enter picks the history tab, whose view gives the search box the focus",
    keys: ["Tab", "ArrowRight", "Enter"],
    focus: "pell-search",
    sent: ["settings", "history"],
    view: "History",
  },
  {
    name: "Space picks the settings tab again, which keeps the focus",
    keys: ["Tab", "ArrowRight", "Enter", "Shift+Tab", "ArrowLeft", "Space"],
    focus: "Settings tab",
    sent: ["settings", "history", "settings"],
  },
  { name: "Enter and Space on the selected tab send nothing", keys: ["Tab", "Enter", "Space"], focus: "Settings tab" },
  {
    name: "a refused action redraws, and the row keeps the focus",
    keys: ["Tab", "Tab", "ArrowDown", "Enter"],
    failing: ["act"],
    focus: "Left Alt",
    sent: redrawAfter("shortcut:left-alt"),
  },
  {
    name: "a redraw that fails leaves the row and its focus on screen",
    keys: ["Tab", "Tab", "ArrowDown", "Enter"],
    failing: ["settings"],
    focus: "Left Alt",
    sent: redrawAfter("shortcut:left-alt"),
  },
  {
    name: "a tab whose view fails to draw keeps the focus",
    keys: ["Tab", "ArrowRight", "Enter"],
    failing: ["history"],
    focus: "History tab",
    sent: ["settings", "history"],
  },
];

test("keyboard alone: the keys, the focus they leave and what they send", async (t) => {
  for (const { name, keys, failing = [], focus, sent = [], view = "Settings", scrolls = false } of cases) {
    await t.test(name, async () => {
      const program = fakeProgram();
      const page = await openPage(session, program);
      program.calls.length = 0;
      for (const command of failing) program.failing.add(command);
      await pressKeys(page, keys);
      assert.equal(await focusedControl(page), focus);
      assert.deepEqual(
        program.calls.map(({ command, args }) => (args.action ? `${command} ${args.action}` : command)),
        sent,
      );
      const selected = await page.$$eval(".pell-tab[aria-selected=true]", (n) => n.map((e) => e.textContent));
      assert.deepEqual(selected, [view]);
      if (!scrolls) assert.equal(await shownWhole(page), true);
      const { menu, disabledFocusable, enabledOut, tabs } = await stops(page);
      assert.deepEqual({ disabledFocusable, enabledOut, tabs }, { disabledFocusable: 0, enabledOut: 0, tabs: [view] });
      if (view === "Settings") {
        // The stop follows the focus, and stays on the last row focused when it leaves.
        assert.equal(menu.length, 1);
        if (!focus.endsWith(" tab")) assert.deepEqual(menu, [focus]);
      }
      await page.close();
    });
  }
});

// The computed look of the focused element and of the row below it.
const looks = (page) =>
  page.evaluate(() => {
    const style = (n) => {
      const s = getComputedStyle(n);
      return {
        background: s.backgroundColor,
        color: s.color,
        outline: s.outlineStyle === "none" ? "none" : `${s.outlineStyle} ${s.outlineWidth}`,
      };
    };
    const node = document.activeElement;
    const detail = node.querySelector(".deck-row-detail");
    return {
      visible: node.matches(":focus-visible"),
      focused: style(node),
      detail: detail ? getComputedStyle(detail).color : null,
      next: style(node.nextElementSibling ?? node),
    };
  });

const colours = (page) =>
  page.evaluate(() => {
    const probe = document.createElement("div");
    document.body.append(probe);
    const resolve = (name) => {
      probe.style.color = getComputedStyle(document.documentElement).getPropertyValue(name);
      return getComputedStyle(probe).color;
    };
    const out = {
      accent: resolve("--deck-accent"),
      onAccent: resolve("--deck-on-accent"),
      text: resolve("--deck-text"),
    };
    probe.remove();
    return out;
  });

test("after a redraw the same row has the focus and shows the focus mark, light and dark", async (t) => {
  for (const scheme of ["light", "dark"]) {
    await t.test(scheme, async () => {
      const program = fakeProgram();
      const page = await openPage(session, program);
      await page.emulateMedia({ colorScheme: scheme });
      const { accent, onAccent, text } = await colours(page);
      await pressKeys(page, ["Tab", "Tab", ...down(8)]);
      assert.equal(await focusedControl(page), "Confirm before cancelling");
      await page.evaluate(() => (document.activeElement.dataset.before = "yes"));

      program.lines.find((line) => line.action === "toggle:confirm_cancel").detail = "Esc twice";
      program.calls.length = 0;
      await pressKeys(page, ["Enter"]);
      assert.deepEqual(program.commandNames(), ["act", "settings"]);
      // A new row, drawn from the new answer, with the focus.
      assert.equal(await page.evaluate(() => document.activeElement.dataset.before), undefined);
      assert.equal(
        await page.evaluate(() => document.activeElement.getAttribute("aria-label")),
        "Confirm before cancelling, Esc twice",
      );
      assert.deepEqual(await looks(page), {
        visible: true,
        focused: { background: accent, color: onAccent, outline: "none" },
        detail: onAccent,
        next: { background: "rgba(0, 0, 0, 0)", color: text, outline: "none" },
      });
      await screenshot(page, `keyboard-row-${scheme}`);

      // The tab bar's mark: a ring set apart from the selected tab's background.
      await pressKeys(page, ["Shift+Tab"]);
      const tab = await looks(page);
      assert.equal(tab.visible, true);
      assert.equal(tab.focused.background, accent);
      assert.equal(tab.focused.outline, "solid 2px");
      await screenshot(page, `keyboard-tab-${scheme}`);
      await page.close();
    });
  }
});

test("a click leaves no focus mark after its redraw; the next key shows it", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program);
  const { accent } = await colours(page);
  program.calls.length = 0;
  await page.locator(".deck-row", { hasText: "Hold to talk" }).click();
  await until(() => program.named("settings").length === 1, "the redraw");
  await settle(page);
  // Away from the row, so that only a focus mark could light it.
  await page.mouse.move(5, 5);
  assert.equal(await focusedControl(page), "Hold to talk");
  const clicked = await looks(page);
  assert.equal(clicked.visible, false);
  assert.equal(clicked.focused.background, "rgba(0, 0, 0, 0)");

  // The row clicked is the stop: the keys go on from there.
  await pressKeys(page, ["ArrowDown"]);
  assert.equal(await focusedControl(page), "Tap to start and stop");
  const keyed = await looks(page);
  assert.equal(keyed.visible, true);
  assert.equal(keyed.focused.background, accent);
  await page.close();
});

test("a row that had the focus and is gone from the redraw passes it to the menu's stop", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program);
  await pressKeys(page, ["Tab", "Tab", "End", ...up(3)]);
  assert.equal(await focusedControl(page), "Studio Mic");
  // The microphone is unplugged before the answer that follows the choice.
  const act = program.commands.act;
  program.commands.act = (args) => {
    program.lines = program.lines.filter((line) => line.title !== "Studio Mic");
    return act(args);
  };
  await pressKeys(page, ["Enter"]);
  assert.equal(await page.locator(".deck-row", { hasText: "Studio Mic" }).count(), 0);
  assert.equal(await focusedControl(page), "Right Alt");
  await page.close();
});

test("a settings drawing that lands while the focus is in the history list gives it to the menu's stop", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program, "?view=history");
  // Over to the settings tab, whose drawing is slow, and meanwhile on into the list.
  const release = program.hold("settings");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("Enter");
  await settle(page, { held: 1 });
  // Past the selected tab, the tab bar's stop, and the search box.
  for (let i = 0; i < 3; i += 1) await page.keyboard.press("Tab");
  assert.equal(await focusedControl(page), "Send the draft to Mara before lunch.");
  release();
  await settle(page);
  assert.equal(await page.locator(".deck-menu").count(), 1);
  assert.equal(await focusedControl(page), "Right Alt");
  await page.close();
});
