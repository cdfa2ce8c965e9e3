import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, settle, browserForFile, until } from "./support/browser.js";
import { focusedControl } from "./support/keyboard.js";
import { fakeProgram, historyItems } from "./support/program.js";

const session = browserForFile();

const entries = (page) =>
  page.$$eval(".pell-history > *", (nodes) =>
    nodes.map((n) =>
      n.className === "pell-entry"
        ? [
            n.type,
            n.querySelector(".pell-entry-text").textContent,
            ...[...n.querySelector(".pell-entry-meta").children].map((s) => s.textContent),
          ]
        : [n.className, n.textContent],
    ),
  );
const queries = (program) => program.named("history").map((call) => call.args.query);
const searchFocused = (page) => page.evaluate(() => document.activeElement?.className === "pell-search");

test("the history view: search box with the focus, then one entry per item in order", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program, "?view=history");
  assert.deepEqual(await page.$$eval("#app > *", (n) => n.map((e) => e.className)), ["pell-tabs", "pell-body"]);
  assert.deepEqual(await page.$$eval(".pell-tab", (n) => n.map((e) => e.getAttribute("aria-selected"))), [
    "false",
    "true",
  ]);
  assert.deepEqual(await page.$$eval(".pell-body > *", (n) => n.map((e) => e.className)), [
    "pell-search-wrap",
    "pell-history",
  ]);
  const box = page.locator(".pell-search-wrap > input.pell-search");
  assert.deepEqual(await box.evaluate((n) => [n.type, n.value, n.placeholder]), ["search", "", "Search"]);
  assert.ok(await searchFocused(page));
  assert.deepEqual(await entries(page), [
    ["button", "Send the draft to Mara before lunch.", "Mail", "now"],
    ["button", "Shopping list:\nmilk\nbread", "", "4m"],
    ["button", program.items[2].text, "Notes", "2h"],
    ["button", "An entry from long ago", "Editor", "12d"],
  ]);
  // Line breaks kept, long words broken inside the window's width.
  const layout = await page.evaluate(() => {
    const texts = [...document.querySelectorAll(".pell-entry-text")];
    return {
      lines: texts[1].getClientRects()[0].height / parseFloat(getComputedStyle(texts[1]).lineHeight),
      overflow: texts[2].scrollWidth > texts[2].clientWidth,
    };
  });
  assert.ok(layout.lines >= 2.9, `three lines, got ${layout.lines}`);
  assert.equal(layout.overflow, false);
  await page.close();
});

test("an empty history shows the one empty text", async () => {
  const program = fakeProgram();
  program.items = [];
  program.labels.emptyHistory = "Noch keine Diktate";
  const page = await openPage(session, program, "?view=history");
  assert.deepEqual(await entries(page), [["pell-empty", "Noch keine Diktate"]]);
  await page.close();
});

test("every keystroke searches; clearing the box asks for the newest entries", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program, "?view=history");
  await page.locator(".pell-search").pressSequentially("lis");
  await until(() => queries(program).length === 4, "three searches");
  await until(async () => (await entries(page)).length === 1, "filtered list");
  assert.deepEqual(queries(program), ["", "l", "li", "lis"]);
  assert.equal((await entries(page))[0][1], "Shopping list:\nmilk\nbread");

  await page.locator(".pell-search").fill("");
  await until(() => queries(program).at(-1) === "", "empty search");
  await until(async () => (await entries(page)).length === 4, "newest entries");
  // A failing search leaves the list as it was.
  program.failing.add("history");
  await page.locator(".pell-search").pressSequentially("zz");
  await until(() => queries(program).at(-1) === "zz", "failing search");
  await settle(page);
  assert.equal((await entries(page)).length, 4);
  await page.close();
});

test("switching tabs keeps the search text and gives the search box the focus again", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program, "?view=history");
  await page.locator(".pell-search").pressSequentially("mara");
  await until(() => queries(program).at(-1) === "mara", "search");

  program.calls.length = 0;
  await page.locator(".pell-tab", { hasText: "Settings" }).click();
  await page.locator(".deck-menu").waitFor();
  assert.deepEqual(program.commandNames(), ["settings"]);
  assert.deepEqual(await page.$$eval(".pell-tab", (n) => n.map((e) => e.getAttribute("aria-selected"))), [
    "true",
    "false",
  ]);

  program.labels.historyTab = "Verlauf";
  program.calls.length = 0;
  await page.locator(".pell-tab", { hasText: "History" }).click();
  await page.locator(".pell-search").waitFor();
  assert.deepEqual(program.calls, [
    { command: "settings", args: {} },
    { command: "history", args: { query: "mara" } },
  ]);
  assert.equal(await page.locator(".pell-search").inputValue(), "mara");
  assert.ok(await searchFocused(page));
  assert.deepEqual(
    (await entries(page)).map((e) => e[1]),
    ["Send the draft to Mara before lunch."],
  );
  assert.deepEqual(await page.$$eval(".pell-tab", (n) => n.map((e) => e.textContent)), ["Settings", "Verlauf"]);
  await page.close();
});

test("a copied entry shows the copied mark for 1200 ms; copying another moves it", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program, "?view=history");
  const metaOf = async () => (await entries(page)).map((e) => e[2]);

  await page.locator(".pell-entry").nth(0).click();
  await until(async () => (await metaOf())[0] === "COPIED", "mark on the first entry");
  assert.deepEqual(
    program.named("copy_history").map((c) => c.args),
    [{ id: 31 }],
  );
  assert.deepEqual(await metaOf(), ["COPIED", "", "Notes", "Editor"]);

  await page.clock.runFor(600);
  // Copying the entry without an app, then the one with a negative id.
  await page.locator(".pell-entry").nth(1).click();
  await until(async () => (await metaOf())[1] === "COPIED", "mark moved");
  assert.deepEqual(await metaOf(), ["Mail", "COPIED", "Notes", "Editor"]);
  await page.clock.runFor(600); // the first mark's time is up: nothing changes
  await settle(page);
  assert.deepEqual(await metaOf(), ["Mail", "COPIED", "Notes", "Editor"]);
  await page.clock.runFor(599);
  await settle(page);
  assert.deepEqual(await metaOf(), ["Mail", "COPIED", "Notes", "Editor"]);
  await page.clock.runFor(1);
  await until(async () => (await metaOf())[1] === "", "mark gone");
  assert.deepEqual(await metaOf(), ["Mail", "", "Notes", "Editor"]);

  await page.locator(".pell-entry").nth(3).click();
  await until(async () => (await metaOf())[3] === "COPIED", "mark on the negative id");
  assert.deepEqual(
    program.named("copy_history").map((c) => c.args.id),
    [31, 30, -3],
  );
  await page.close();
});

test("a search typed while the mark shows: the mark goes and the new results stay", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program, "?view=history");
  await page.locator(".pell-entry").nth(0).click();
  await until(async () => (await entries(page))[0][2] === "COPIED", "mark");
  await page.locator(".pell-search").pressSequentially("entry");
  await until(async () => (await entries(page)).length === 1, "new results");
  await page.clock.runFor(1200);
  await settle(page);
  assert.deepEqual(await entries(page), [["button", "An entry from long ago", "Editor", "12d"]]);
  await page.close();
});

test("a failed copy shows no mark", async () => {
  const program = fakeProgram();
  program.failing.add("copy_history");
  const page = await openPage(session, program, "?view=history");
  await page.locator(".pell-entry").nth(0).click();
  await until(() => program.named("copy_history").length === 1, "copy");
  await settle(page);
  assert.equal((await entries(page))[0][2], "Mail");
  assert.doesNotMatch(await page.locator("body").innerText(), /failed/);
  await page.close();
});

test("a tab switch whose commands fail leaves the view on screen as it was", async (t) => {
  for (const failing of ["settings", "history"]) {
    await t.test(`${failing} failing`, async () => {
      const program = fakeProgram();
      const page = await openPage(session, program);
      const before = await page.locator("#app").innerHTML();
      program.failing.add(failing);
      program.calls.length = 0;
      await page.locator(".pell-tab", { hasText: "History" }).click();
      await until(() => program.named(failing).length === 1, failing);
      await settle(page);
      assert.equal(await page.locator("#app").innerHTML(), before);
      assert.doesNotMatch(await page.locator("body").innerText(), /failed/);

      // The history tab can be tried again.
      program.failing.delete(failing);
      await page.locator(".pell-tab", { hasText: "History" }).click();
      await page.locator(".pell-search").waitFor();
      await page.close();
    });
  }
});

test("a copy while the mark shows keeps it for its full time from the last copy", async (t) => {
  // Each copy: when (ms after the first) and which entry.
  for (const { name, copies } of [
    {
      name: "the same entry again 800 ms later",
      copies: [
        [0, 0],
        [800, 0],
      ],
    },
    {
      name: "one entry, another, then the first again",
      copies: [
        [0, 0],
        [400, 1],
        [800, 0],
      ],
    },
  ]) {
    await t.test(name, async () => {
      const program = fakeProgram();
      const page = await openPage(session, program, "?view=history");
      const marked = async () =>
        (await entries(page)).flatMap((entry, index) => (entry[2] === "COPIED" ? [index] : []));
      let now = 0;
      const runTo = async (time) => {
        await page.clock.runFor(time - now);
        now = time;
        await settle(page);
      };
      for (const [number, [at, index]] of copies.entries()) {
        await runTo(at);
        await page.locator(".pell-entry").nth(index).click();
        // The mark's time starts with the copy's answer: the clock moves on only once it has
        // landed, also where the mark already shows.
        await until(() => program.named("copy_history").length === number + 1, `copy ${number + 1}`);
        await settle(page);
        assert.deepEqual(await marked(), [index], `mark on ${index}`);
      }
      const [last, index] = copies.at(-1);
      // The time of every earlier copy runs out, and the mark stays.
      for (const [at] of copies.slice(0, -1)) {
        await runTo(at + 1200);
        assert.deepEqual(await marked(), [index], `${at + 1200} ms`);
      }
      await runTo(last + 1199);
      assert.deepEqual(await marked(), [index]);
      await runTo(last + 1200);
      assert.deepEqual(await marked(), []);
      await page.close();
    });
  }
});

test("a narrower answer while the focus is in the list: the same entry, else the nearest, else the search box", async (t) => {
  const [newest, second, third, oldest] = historyItems();
  // Where the focus is (an entry's place, or the search box) when the answer lands, the
  // answer, and where the focus goes.
  for (const { name, from, answer, focus } of [
    { name: "the entry is still listed, at another place", from: 1, answer: [oldest, second], focus: second },
    { name: "the entry is gone: the one now at its place", from: 1, answer: [newest, third, oldest], focus: third },
    { name: "the entry is gone and fewer are left: the last one", from: 2, answer: [newest, second], focus: second },
    { name: "no entry is left: the search box", from: 0, answer: [], focus: "pell-search" },
    { name: "the search box keeps the focus", from: null, answer: [oldest], focus: "pell-search" },
  ]) {
    await t.test(name, async () => {
      const program = fakeProgram();
      const page = await openPage(session, program, "?view=history");
      // The user types and goes down the list before the search is answered.
      const release = program.hold("history");
      await page.keyboard.type("x");
      await settle(page, { held: 1 });
      for (let i = 0; from !== null && i <= from; i += 1) await page.keyboard.press("Tab");
      program.commands.history = () => answer;
      release();
      await settle(page);
      assert.equal(await entries(page).then((shown) => shown.length), Math.max(answer.length, 1));
      assert.equal(await focusedControl(page), typeof focus === "string" ? focus : focus.text);
      await page.close();
    });
  }
});

test("a long entry is cut between graphemes, never inside one", async () => {
  const tail = "b".repeat(100);
  // Each text, and where its shown start ends.
  const cases = [
    ["a flag straddling the cut", `${"a".repeat(1998)}🇩🇪${tail}`, 1998],
    ["a family joined by zero-width joiners", `${"a".repeat(1996)}👨‍👩‍👧${tail}`, 1996],
    ["a combining mark after the cut", `${"a".repeat(1999)}e\u0301${tail}`, 1999],
    // Regional indicators pair from the start of their run, not from the cut.
    ["a run of flags out of step with the cut", `x${"🇩🇪".repeat(600)}`, 1997],
    ["a grapheme ending at the cut", `${"a".repeat(2000)}🇩🇪`, 2000],
    ["2000 units in all", `${"a".repeat(1996)}🇩🇪`, null],
  ];
  const program = fakeProgram();
  program.items = cases.map(([, text], id) => ({ id, text, app: null, when: "now" }));
  const page = await openPage(session, program, "?view=history");
  const shown = await page.$$eval(".pell-entry-text", (nodes) => nodes.map((n) => n.textContent));
  assert.deepEqual(
    shown.map((text, i) => [cases[i][0], text]),
    cases.map(([name, text, cut]) => [name, cut === null ? text : `${text.slice(0, cut)}…`]),
  );
  await page.close();
});

test("right-to-left dictations run right to left; the meta line and the search box follow their content", async () => {
  const program = fakeProgram();
  program.items = [
    { id: 2, text: "שלום עולם!", app: "Mail", when: "now" },
    { id: 1, text: "Hello world!", app: "Notes", when: "4m" },
  ];
  const page = await openPage(session, program, "?view=history");
  const layout = await page.$$eval(".pell-entry", (nodes) =>
    nodes.map((entry) => {
      const text = entry.querySelector(".pell-entry-text");
      const glyph = (index) => {
        const range = document.createRange();
        range.setStart(text.firstChild, index);
        range.setEnd(text.firstChild, index + 1);
        return range.getBoundingClientRect();
      };
      const [app, age] = [...entry.querySelectorAll(".pell-entry-meta > span")].map((n) => n.getBoundingClientRect());
      const card = entry.getBoundingClientRect();
      return {
        direction: getComputedStyle(text).direction,
        // The closing "!" is drawn at the sentence's end: the left for Hebrew, the right for English.
        markAfterFirst: glyph(text.textContent.length - 1).left > glyph(0).left,
        // Left-aligned cards, with the app at the left and the age at the right.
        textAtLeft: Math.round(text.getBoundingClientRect().left - card.left),
        appAtLeft: Math.round(app.left - card.left),
        ageAtRight: Math.round(card.right - age.right),
        textStart: Math.round(Math.min(glyph(0).left, glyph(text.textContent.length - 1).left) - card.left),
      };
    }),
  );
  const [hebrew, english] = layout;
  assert.deepEqual(
    layout.map(({ direction, markAfterFirst }) => ({ direction, markAfterFirst })),
    [
      { direction: "rtl", markAfterFirst: false },
      { direction: "ltr", markAfterFirst: true },
    ],
  );
  assert.equal(hebrew.textStart, english.textStart, "both texts start at the card's left padding");
  assert.deepEqual(
    [hebrew.appAtLeft, hebrew.ageAtRight],
    [english.appAtLeft, english.ageAtRight],
    "the meta line is laid out alike",
  );
  assert.equal(hebrew.appAtLeft, english.textAtLeft);

  const box = page.locator(".pell-search");
  for (const [text, direction] of [
    ["שלום", "rtl"],
    ["hello", "ltr"],
  ]) {
    await box.fill(text);
    assert.equal(await box.evaluate((n) => getComputedStyle(n).direction), direction, text);
  }
  await page.close();
});
