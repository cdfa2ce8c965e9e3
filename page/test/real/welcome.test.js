// The welcome view against the real commands and a fake core that finishes
// loading: the checklist follows the core, polling stops once all is ready, a
// preset changes the shortcut, and "Later" ends the welcome.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, settle, browserForFile, until } from "../support/browser.js";
import { dataFolder, readSettings, servedBy, startFakeCore, startHarness, writeSettings } from "./harness.js";

const session = browserForFile();

const details = (page) => page.$$eval(".pell-check-detail", (nodes) => nodes.map((n) => n.textContent));
const dots = (page) => page.$$eval(".pell-dot", (nodes) => nodes.map((n) => n.className.replace("pell-dot ", "")));

async function openWelcome(t, coreScript, settings = {}) {
  const folder = dataFolder();
  t.after(() => folder.remove());
  writeSettings(folder.path, settings);
  const core = await startFakeCore(folder.path, coreScript);
  t.after(() => core.stop());
  const harness = await startHarness(folder.path);
  t.after(() => harness.stop());
  const backend = harness.backend();
  const page = await openPage(servedBy(session, harness), backend, "?view=welcome", {
    viewport: { width: 460, height: 590 },
  });
  t.after(() => page.close());
  return { folder: folder.path, core, harness, backend, page };
}

test("the welcome view polls the core until the model and the shortcut are ready", async (t) => {
  const { core, backend, page } = await openWelcome(t, [
    'reply {"ok":true,"model":"loading"}',
    'reply {"ok":true,"model":"downloading","model_percent":70,"hotkey_backend":"linux-evdev"}',
    'reply {"ok":true,"model":"ready","model_percent":100,"hotkey_backend":"linux-x11"}',
  ]);
  // No audio server, so no microphone; that does not keep the polling alive.
  assert.deepEqual(await details(page), [
    "Waking the voice model…",
    "Plug one in, or pick one in Settings",
    "Starting keyboard watcher…",
  ]);
  assert.deepEqual(await dots(page), ["pending", "pending", "pending"]);
  assert.equal(core.requests().length, 1);

  // The shortcut is ready but the model is not: still polling.
  await page.clock.runFor(900);
  await until(async () => (await details(page))[0] === "Downloading voice model… (70%)", "the second status");
  assert.equal((await details(page))[2], "Right Alt · Linux");
  assert.equal(await page.locator(".pell-progress-fill").evaluate((n) => n.style.width), "70%");

  await page.clock.runFor(900);
  await until(async () => (await details(page))[0] === "Ready, offline.", "the ready status");
  assert.deepEqual(await details(page), ["Ready, offline.", "Plug one in, or pick one in Settings", "Right Alt · X11"]);
  assert.deepEqual(await dots(page), ["ready", "pending", "ready"]);
  assert.equal(await page.locator(".pell-progress-track").count(), 0);

  // Nothing keeps the polling alive any more: no further status request.
  await page.clock.runFor(5000);
  await settle(page);
  assert.equal(backend.named("welcome").length, 3);
  assert.deepEqual(core.requests(), Array(3).fill('{"cmd":"status"}'));
});

test("a preset changes the shortcut and Later records the welcome and closes the window", async (t) => {
  const ready = 'reply {"ok":true,"model":"ready","hotkey_backend":"linux-x11"}';
  const { folder, core, harness, page } = await openWelcome(t, [ready], { muted: true });
  await page.locator(".pell-preset", { hasText: "Left Ctrl" }).click();
  await until(() => readSettings(folder).shortcut?.key_code === 59, "the new shortcut in settings.json");
  assert.deepEqual(readSettings(folder).shortcut, { kind: "modifier", key_code: 59, modifiers: 0 });
  await until(async () => (await page.locator(".pell-preset.active").textContent()) === "Left Ctrl", "active preset");
  assert.equal(
    await page.locator(".pell-try-box").getAttribute("placeholder"),
    "Hold Left Ctrl to talk, or tap it to start and stop",
  );
  assert.deepEqual(core.requests(), ['{"cmd":"status"}', '{"cmd":"reload"}', '{"cmd":"status"}']);
  assert.equal(readSettings(folder).welcomed, false);

  await page.locator(".pell-secondary", { hasText: "Later" }).click();
  await until(async () => (await harness.windowOperations()).includes("close"), "the window closed");
  assert.equal(readSettings(folder).welcomed, true);
  assert.equal(readSettings(folder).muted, true);
  assert.equal(core.requests().at(-1), '{"cmd":"reload"}');
});

test("a keyboard user picks a preset while the view keeps polling for the shortcut", async (t) => {
  // The model is ready and the keyboard watcher never starts: the view refreshes all along.
  const { folder, backend, page } = await openWelcome(t, ['reply {"ok":true,"model":"ready"}']);
  const focused = () => page.evaluate(() => document.activeElement?.textContent ?? null);
  assert.equal(await page.evaluate(() => document.activeElement?.className), "pell-try-box");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(), "Left Ctrl");
  for (const calls of [2, 3]) {
    await page.clock.runFor(900);
    await until(() => backend.named("welcome").length === calls, "a refresh");
    await settle(page);
    assert.equal(await focused(), "Left Ctrl");
  }
  await page.keyboard.press("Enter");
  await until(() => readSettings(folder).shortcut?.key_code === 59, "the new shortcut in settings.json");
  await until(async () => (await page.locator(".pell-preset.active").textContent()) === "Left Ctrl", "active preset");
  assert.equal(await focused(), "Left Ctrl");
});
