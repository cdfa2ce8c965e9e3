// The settings view against the real commands, with the keyboard alone: each kind of
// row changes settings.json, and the focus stays on it across the redraw that follows.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, browserForFile, until } from "../support/browser.js";
import { down, focusedControl, pressKeys, up } from "../support/keyboard.js";
import {
  dataFolder,
  readSettings,
  seedHistory,
  servedBy,
  startFakeCore,
  startHarness,
  startPulseServer,
  writeSettings,
} from "./harness.js";

const session = browserForFile();

const focusedChecked = (page) => page.evaluate(() => document.activeElement.getAttribute("aria-checked"));

// In turn on one page, each from where the one before left the focus: the keys, the
// row focused after the redraw with its check, and what changed in settings.json.
const steps = [
  { name: "Tab twice reaches the first row", keys: ["Tab", "Tab"], focus: "Right Alt", checked: "true", changed: {} },
  { name: "a toggle", keys: [...down(12), "Space"], focus: "Mute sounds", checked: "true", changed: { muted: true } },
  {
    name: "a choice",
    keys: [...up(6), "Enter"],
    focus: "Hold to talk",
    checked: "true",
    changed: { shortcut_mode: "hold" },
  },
  {
    name: "a microphone",
    keys: ["End", ...up(3), "Space"],
    focus: "Studio Mic",
    checked: "true",
    changed: { mic: "mic_studio" },
  },
  {
    name: "history keeping",
    keys: [...up(7), "Enter"],
    focus: "Keep history",
    checked: null,
    changed: { keeps_history: false },
  },
];

// The keys of `before` and `changed` as they are now in `after`: nothing else moved.
const kept = (after, before, changed) =>
  Object.fromEntries(Object.keys({ ...before, ...changed }).map((key) => [key, after[key]]));

test("keyboard alone: a toggle, a choice, a microphone and history keeping change settings.json", async (t) => {
  const folder = dataFolder();
  t.after(() => folder.remove());
  writeSettings(folder.path, { pill: "top" });
  seedHistory(folder.path, [{ id: 1, age: 60, text: "A note to be wiped", app: "Notes" }]);
  const core = await startFakeCore(folder.path, ['reply {"ok":false}']);
  t.after(() => core.stop());
  const pulse = await startPulseServer(folder.path, [{ name: "mic_studio", description: "Studio Mic" }]);
  t.after(() => pulse.stop());
  const harness = await startHarness(folder.path, { audio: pulse.address });
  t.after(() => harness.stop());

  // On a loaded machine the device list may time out and come back empty: open the
  // page again until its drawing lists the microphone.
  let page;
  await until(async () => {
    await page?.close();
    page = await openPage(servedBy(session, harness), harness.backend(), "?view=settings");
    return (await page.locator(".deck-row", { hasText: "Studio Mic" }).count()) === 1;
  }, "the microphone in the settings view");
  t.after(() => page.close());

  for (const { name, keys, focus, checked, changed } of steps) {
    await t.test(name, async () => {
      const before = readSettings(folder.path);
      await pressKeys(page, keys);
      await until(
        () => Object.entries(changed).every(([key, value]) => readSettings(folder.path)[key] === value),
        `${JSON.stringify(changed)} in settings.json`,
      );
      assert.deepEqual(kept(readSettings(folder.path), before, changed), { ...before, ...changed });
      assert.equal(await focusedControl(page), focus);
      assert.equal(await focusedChecked(page), checked);
    });
  }
  assert.equal(readSettings(folder.path).pill, "top");

  // The tab bar: over to the history, which keeping it off has wiped, and back.
  await pressKeys(page, ["Shift+Tab", "ArrowRight", "Enter"]);
  await until(async () => (await page.locator(".pell-empty").count()) === 1, "the empty history");
  assert.equal(await focusedControl(page), "pell-search");
  await pressKeys(page, ["Shift+Tab", "ArrowLeft", "Space"]);
  await page.locator(".deck-menu").waitFor();
  assert.equal(await focusedControl(page), "Settings tab");
  await pressKeys(page, ["Tab"]);
  assert.equal(await focusedControl(page), "Right Alt");
});
