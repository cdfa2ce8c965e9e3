// The history view against the real commands over a seeded History.sqlite: newest
// first, search narrowing with each input, and a click copying the entry's text.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, screenshot, browserForFile, until } from "../support/browser.js";
import { focusedControl, pressKeys } from "../support/keyboard.js";
import { dataFolder, seedHistory, servedBy, startHarness } from "./harness.js";

const session = browserForFile();

const entries = (page) =>
  page.$$eval(".pell-entry", (nodes) =>
    nodes.map((n) => [
      n.querySelector(".pell-entry-text").textContent,
      ...[...n.querySelectorAll(".pell-entry-meta > span")].map((s) => s.textContent),
    ]),
  );
const texts = async (page) => (await entries(page)).map(([text]) => text);

async function openHistory(t) {
  const folder = dataFolder();
  t.after(() => folder.remove());
  seedHistory(folder.path, [
    { id: 1, age: 3 * 86400 + 5, text: "Book the dentist for Tuesday", app: "Calendar" },
    { id: 2, age: 2 * 3600 + 5, text: "Lunch with Mara on Friday", app: "Mail" },
    { id: 3, age: 5 * 60 + 5, text: "Café order: two flat whites", app: null },
    { id: 4, age: 20, text: "東京駅で待ち合わせ", app: "Chat" },
    { id: 5, age: 10, text: "Send the lunch menu\nto the team", app: "Chat" },
  ]);
  const harness = await startHarness(folder.path);
  t.after(() => harness.stop());
  const backend = harness.backend();
  const page = await openPage(servedBy(session, harness), backend, "?view=history");
  t.after(() => page.close());
  return { page, harness, backend };
}

test("the history view lists the seeded entries newest first and search narrows them", async (t) => {
  const { page, backend } = await openHistory(t);
  assert.deepEqual(await entries(page), [
    ["Send the lunch menu\nto the team", "Chat", "now"],
    ["東京駅で待ち合わせ", "Chat", "now"],
    ["Café order: two flat whites", "", "5m"],
    ["Lunch with Mara on Friday", "Mail", "2h"],
    ["Book the dentist for Tuesday", "Calendar", "3d"],
  ]);
  await screenshot(page, "real-history");

  const search = page.locator(".pell-search");
  const searchFor = async (text, expected) => {
    const sent = backend.named("history").length;
    await search.fill(text);
    await until(() => backend.named("history").length === sent + 1, `history for ${JSON.stringify(text)}`);
    await until(async () => JSON.stringify(await texts(page)) === JSON.stringify(expected), `results for ${text}`);
  };
  await searchFor("lunch", ["Send the lunch menu\nto the team", "Lunch with Mara on Friday"]);
  await searchFor("lunch fri", ["Lunch with Mara on Friday"]);
  await searchFor("cafe", ["Café order: two flat whites"]); // diacritics are folded
  await searchFor("駅", ["東京駅で待ち合わせ"]); // substring search inside CJK text
  await searchFor("zebra", []);
  assert.equal(await page.locator(".pell-empty").textContent(), "No dictations yet");
  // White space only asks for the newest entries again.
  await searchFor("  \u3000 ", [
    "Send the lunch menu\nto the team",
    "東京駅で待ち合わせ",
    "Café order: two flat whites",
    "Lunch with Mara on Friday",
    "Book the dentist for Tuesday",
  ]);
});

test("a click on an entry copies its text and marks it for a moment", async (t) => {
  const { page, harness } = await openHistory(t);
  const mail = page.locator(".pell-entry", { hasText: "Lunch with Mara" });
  await mail.click();
  await until(async () => (await harness.clipboard()) === "Lunch with Mara on Friday", "the copied text");
  await until(async () => (await mail.locator(".pell-entry-meta > span").first().textContent()) === "COPIED", "mark");

  await page.locator(".pell-entry", { hasText: "lunch menu" }).click();
  await until(async () => (await harness.clipboard()) === "Send the lunch menu\nto the team", "line breaks kept");
  await page.clock.runFor(1200);
  await until(async () => !(await entries(page)).some((entry) => entry[1] === "COPIED"), "the mark gone");
  assert.equal(await mail.locator(".pell-entry-meta > span").first().textContent(), "Mail");
});

test("keyboard alone: an entry copied with Enter keeps the focus through its mark, and Tab goes on to the next", async (t) => {
  const { page, harness } = await openHistory(t);
  // The focused entry by its text, what its meta line shows first, and whether it shows the focus mark.
  const focused = async () => [
    await focusedControl(page),
    ...(await page.evaluate(() => [
      document.activeElement.querySelector(".pell-entry-meta > span")?.textContent ?? null,
      document.activeElement.matches(":focus-visible"),
    ])),
  ];
  assert.deepEqual(await focused(), ["pell-search", null, true]);
  await pressKeys(page, ["Shift+Tab"]);
  assert.equal(await focusedControl(page), "History tab");
  await pressKeys(page, ["Tab", "Tab"]);

  for (const [text, app] of [
    ["Send the lunch menu\nto the team", "Chat"],
    ["東京駅で待ち合わせ", "Chat"],
  ]) {
    assert.deepEqual(await focused(), [text, app, true]);
    await pressKeys(page, ["Enter"]);
    await until(async () => (await harness.clipboard()) === text, `${text} on the clipboard`);
    await until(async () => (await focused())[1] === "COPIED", "the mark on the focused entry");
    assert.deepEqual(await focused(), [text, "COPIED", true]);
    await page.clock.runFor(1200);
    await until(async () => !(await entries(page)).some((entry) => entry[1] === "COPIED"), "the mark gone");
    assert.deepEqual(await focused(), [text, app, true]);
    await pressKeys(page, ["Tab"]);
  }
  assert.deepEqual(await focused(), ["Café order: two flat whites", "", true]);
  await pressKeys(page, ["Shift+Tab", "Shift+Tab", "Shift+Tab"]);
  assert.equal(await focusedControl(page), "pell-search");
  await pressKeys(page, ["Shift+Tab"]);
  assert.equal(await focusedControl(page), "History tab");
});

test("ten entries of a megabyte each: the list shows the start of each, and a click copies all of it", async (t) => {
  const folder = dataFolder();
  t.after(() => folder.remove());
  // Words, line breaks and one very long word, so that every way of breaking a line is laid out.
  const chunk = `${"dictated words go on ".repeat(40)}\n${"x".repeat(3000)}\n`;
  const text = (id) => `Entry ${id}: ${chunk.repeat(Math.ceil(1_000_000 / chunk.length))}`;
  seedHistory(
    folder.path,
    Array.from({ length: 10 }, (_, i) => ({ id: i + 1, age: 100 - i, text: text(i + 1), app: "Notes" })),
  );
  const harness = await startHarness(folder.path);
  t.after(() => harness.stop());
  const backend = harness.backend();
  const page = await openPage(servedBy(session, harness), backend, "?view=history", { waitForReady: false });
  t.after(() => page.close());
  await until(() => backend.named("ready").length === 1, "ready", 60000);
  await until(async () => (await page.locator(".pell-entry").count()) === 10, "ten entries", 60000);

  const shown = await page.$$eval(".pell-entry-text", (nodes) =>
    nodes.map((n) => ({
      start: n.textContent.slice(0, n.textContent.indexOf(":") + 1),
      length: n.textContent.length,
      lines: Math.round(n.clientHeight / parseFloat(getComputedStyle(n).lineHeight)),
    })),
  );
  assert.deepEqual(
    shown.map((entry) => entry.start),
    Array.from({ length: 10 }, (_, i) => `Entry ${10 - i}:`),
  );
  for (const entry of shown) {
    assert.ok(entry.length < 5000, `${entry.length} characters in the page`);
    assert.ok(entry.lines >= 2 && entry.lines <= 8, `${entry.lines} lines shown`);
  }
  await screenshot(page, "real-history-long");

  await page.locator(".pell-entry", { hasText: "Entry 4:" }).click();
  await until(() => backend.named("copy_history").length === 1, "copy_history", 60000);
  assert.deepEqual(backend.named("copy_history")[0].args, { id: 4 });
  await until(async () => (await harness.clipboard()) === text(4), "the whole text on the clipboard", 60000);
});
