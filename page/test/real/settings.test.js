// The settings view against the real commands: the rows come from settings.json and
// the core's status, and a click changes the file and tells the core.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, screenshot, browserForFile, until } from "../support/browser.js";
import {
  dataFolder,
  readSettings,
  seedHistory,
  servedBy,
  startFakeCore,
  startHarness,
  writeSettings,
} from "./harness.js";

const session = browserForFile();

const row = (page, title) =>
  page.locator(".deck-row", { has: page.locator(".deck-row-title", { hasText: new RegExp(`^${title}$`) }) });
const checkedTitles = (page) =>
  page.$$eval(".deck-row[aria-checked=true] .deck-row-title", (nodes) => nodes.map((n) => n.textContent));

async function setUp(t, settings, coreReply) {
  const folder = dataFolder();
  t.after(() => folder.remove());
  writeSettings(folder.path, settings);
  const core = await startFakeCore(folder.path, [`reply ${JSON.stringify(coreReply)}`]);
  t.after(() => core.stop());
  const harness = await startHarness(folder.path);
  t.after(() => harness.stop());
  return { folder: folder.path, core, harness };
}

test("a click on a row changes settings.json, sends reload and the redraw shows the check", async (t) => {
  const { folder, core, harness } = await setUp(
    t,
    { pill: "top", shortcut_mode: "tap", words: ["Pell"] },
    { ok: true, phase: "idle", model: "ready", update_available: "0.3.0" },
  );
  const backend = harness.backend();
  const page = await openPage(servedBy(session, harness), backend, "?view=settings");
  t.after(() => page.close());

  assert.equal(await page.locator(".deck-row").first().getAttribute("aria-label"), "Pell · idle (ready)");
  assert.equal(await row(page, "Check for Updates").getAttribute("aria-label"), "Check for Updates, 0.3.0");
  assert.deepEqual(await checkedTitles(page), [
    "Right Alt",
    "Tap to start and stop",
    "Confirm before cancelling",
    "Paragraphs",
    "Keep history",
    "Top center",
    "System default",
  ]);
  assert.deepEqual(core.requests(), ['{"cmd":"status"}']);

  await row(page, "Mute sounds").click();
  await until(() => readSettings(folder).muted === true, "muted in settings.json");
  await until(
    async () => (await row(page, "Mute sounds").getAttribute("aria-checked")) === "true",
    "the redrawn check",
  );
  // The rest of the file is kept, the core's keys included.
  assert.equal(readSettings(folder).pill, "top");
  assert.deepEqual(readSettings(folder).words, ["Pell"]);
  await until(() => core.requests().length === 3, "status after the redraw");
  assert.deepEqual(core.requests(), ['{"cmd":"status"}', '{"cmd":"reload"}', '{"cmd":"status"}']);
  assert.deepEqual(
    backend.calls.slice(-2).map((call) => call.command),
    ["act", "settings"],
  );

  await row(page, "Hidden").click();
  await until(() => readSettings(folder).pill === "hidden", "pill in settings.json");
  await until(async () => (await row(page, "Top center").getAttribute("aria-checked")) === null, "the moved check");
  assert.equal(await row(page, "Hidden").getAttribute("aria-checked"), "true");

  // Asking for an update goes to the core and leaves the file alone.
  const before = readSettings(folder);
  const sent = core.requests().length;
  await row(page, "Check for Updates").click();
  await until(() => core.requests().includes('{"cmd":"check-update"}'), "check-update at the core");
  await until(() => core.requests().length === sent + 2, "status after the redraw");
  assert.deepEqual(readSettings(folder), before);
  await screenshot(page, "real-settings");
});

test("turning history keeping off wipes the history that the history tab shows", async (t) => {
  const { folder, harness } = await setUp(t, {}, { ok: false });
  seedHistory(folder, [
    { id: 1, age: 600, text: "An older note", app: "Notes" },
    { id: 2, age: 30, text: "The newest note", app: null },
  ]);
  const page = await openPage(servedBy(session, harness), harness.backend(), "?view=settings");
  t.after(() => page.close());
  assert.equal(await page.locator(".deck-row").first().getAttribute("aria-label"), "Pell is not running");

  await page.locator(".pell-tab", { hasText: "History" }).click();
  await until(async () => (await page.locator(".pell-entry").count()) === 2, "two entries");
  await page.locator(".pell-tab", { hasText: "Settings" }).click();
  await row(page, "Keep history").click();
  await until(() => readSettings(folder).keeps_history === false, "keeps_history off");
  await until(async () => (await row(page, "Keep history").getAttribute("aria-checked")) === null, "the redrawn row");

  await page.locator(".pell-tab", { hasText: "History" }).click();
  await until(async () => (await page.locator(".pell-empty").count()) === 1, "the empty history");
  assert.equal(await page.locator(".pell-empty").textContent(), "No dictations yet");
});
