import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, settle, browserForFile, until } from "./support/browser.js";
import { fakeProgram } from "./support/program.js";

const session = browserForFile();

const welcomeCalls = (program) => program.named("welcome").length;
const tryBoxFocused = (page) => page.evaluate(() => document.activeElement?.className === "pell-try-box");
const openWelcome = (program) => openPage(session, program, "?view=welcome", { viewport: { width: 460, height: 590 } });

test("the welcome view draws hero, checklist, presets, try card and footer", async () => {
  const program = fakeProgram();
  program.welcome.shortcuts[0].active = false;
  program.welcome.shortcuts[2].active = true;
  const page = await openWelcome(program);
  const drawn = await page.evaluate(() => {
    const q = (s) => document.querySelector(s);
    const text = (s) => [...document.querySelectorAll(s)].map((n) => n.textContent);
    return {
      app: [...q("#app").children].map((n) => n.className),
      root: [...q(".pell-welcome").children].map((n) => n.className),
      hero: [...q(".pell-welcome-hero").children].map((n) => `${n.tagName}.${n.className}=${n.textContent}`),
      card: [...q(".pell-welcome-card").children].map((n) => n.className),
      dots: [...document.querySelectorAll(".pell-check-row > span.pell-dot")].map(
        (n) => `${n.className}=${n.textContent}`,
      ),
      titles: text(".pell-check-copy > .pell-check-title"),
      details: text(".pell-check-copy > .pell-check-detail"),
      presets: [...document.querySelectorAll(".pell-presets > button")].map(
        (n) => `${n.type}:${n.className}=${n.textContent}`,
      ),
      tryCard: [...q(".pell-try-card").children].map((n) => n.className),
      tryLabel: q(".pell-try-label").textContent,
      box: [q("textarea.pell-try-box").rows, q(".pell-try-box").value, q(".pell-try-box").placeholder],
      footer: [...q(".pell-welcome-footer").children].map((n) => `${n.type}:${n.className}=${n.textContent}`),
      tabs: document.querySelectorAll(".pell-tabs").length,
    };
  });
  assert.deepEqual(drawn, {
    app: ["pell-welcome"],
    root: ["pell-welcome-hero", "pell-welcome-card", "pell-try-card", "pell-welcome-footer"],
    hero: [
      "DIV.pell-welcome-badge=PELL",
      "H1.pell-welcome-title=Hi, I'm Pell",
      "P.pell-welcome-tagline=Talk. It types.",
      "P.pell-welcome-sub=Hold a key, say what you want to write, let go: your words land where your cursor is.",
    ],
    card: ["pell-check-row", "pell-check-row", "pell-check-row", "pell-presets"],
    dots: ["pell-dot pending=•", "pell-dot ready=✓", "pell-dot pending=•"],
    titles: ["Voice model", "Microphone", "Shortcut"],
    details: ["Downloading voice model… (0%)", "Studio Mic", "Starting keyboard watcher…"],
    presets: [
      "button:pell-preset=Right Alt",
      "button:pell-preset=Left Alt",
      "button:pell-preset active=Right Ctrl",
      "button:pell-preset=Left Ctrl",
    ],
    tryCard: ["pell-try-label", "pell-try-box"],
    tryLabel: "Try it",
    box: [3, "", "Hold Right Alt to talk, or tap it to start and stop"],
    footer: ["button:pell-secondary=Later", "button:pell-primary=Done"],
    tabs: 0,
  });
  await page.close();
});

test("the progress bar shows only while the model is not ready, its fill clamped to 6-100 %", async (t) => {
  for (const [percent, ready, width] of [
    [0, false, "6%"],
    [5, false, "6%"],
    [37, false, "37%"],
    [100, false, "100%"],
    [150, false, "100%"],
    [255, false, "100%"],
    [37, true, null],
  ]) {
    await t.test(`${percent}% ${ready ? "ready" : "not ready"}`, async () => {
      const program = fakeProgram();
      Object.assign(program.welcome, { modelPercent: percent, modelReady: ready });
      const page = await openWelcome(program);
      const bars = await page.$$eval(".pell-progress-track", (tracks) =>
        tracks.map((track) => ({
          row: track.closest(".pell-check-row").querySelector(".pell-check-title").textContent,
          children: [...track.children].map((c) => `${c.className}:${c.childNodes.length}`),
          width: track.firstElementChild.style.width,
        })),
      );
      if (width === null) {
        assert.deepEqual(bars, []);
      } else {
        const ratio = await page.$eval(".pell-progress-track", (track) =>
          Math.round(
            (100 * track.firstElementChild.getBoundingClientRect().width) / track.getBoundingClientRect().width,
          ),
        );
        assert.deepEqual(bars, [{ row: "Voice model", children: ["pell-progress-fill:0"], width }]);
        assert.equal(`${ratio}%`, width);
      }
      await page.close();
    });
  }
});

test("typing in the try box cheers the done button unless the text is blank, and calls nothing", async () => {
  const program = fakeProgram();
  const page = await openWelcome(program);
  const box = page.locator(".pell-try-box");
  const look = () =>
    page.evaluate(() => [
      document.querySelector(".pell-try-label").textContent,
      document.querySelector(".pell-primary").className,
    ]);
  program.calls.length = 0;

  await box.fill("   \n ");
  assert.deepEqual(await look(), ["Try it", "pell-primary"]);
  await box.fill("  hello ");
  assert.deepEqual(await look(), ["✓ You're all set!", "pell-primary cheered"]);
  await box.fill("");
  assert.deepEqual(await look(), ["Try it", "pell-primary"]);
  await box.fill("hello");
  await settle(page);
  assert.deepEqual(program.calls, []);

  // The text and the cheer survive the refresh.
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 1, "refresh");
  await settle(page);
  assert.equal(await page.locator(".pell-try-box").inputValue(), "hello");
  assert.deepEqual(await look(), ["✓ You're all set!", "pell-primary cheered"]);
  await page.close();
});

test("focus: the try box keeps it across redraws and gets it when the model is ready and the box empty", async () => {
  const program = fakeProgram();
  const page = await openWelcome(program);
  // Model not ready: no focus given.
  assert.equal(await tryBoxFocused(page), false);

  // Spaces only while not focused: a redraw does not focus the box, even with the model ready.
  await page.locator(".pell-try-box").fill("   ");
  await page.locator(".pell-preset").first().focus();
  program.welcome.modelReady = true;
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 2, "refresh");
  await settle(page);
  assert.equal(await tryBoxFocused(page), false);

  // Focused with the caret inside the text: still there after the redraw.
  await page.locator(".pell-try-box").fill("hello world");
  await page.locator(".pell-try-box").evaluate((n) => n.setSelectionRange(5, 5));
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 3, "refresh");
  await settle(page);
  assert.equal(await tryBoxFocused(page), true);
  assert.deepEqual(await page.locator(".pell-try-box").evaluate((n) => [n.selectionStart, n.selectionEnd]), [5, 5]);
  await page.close();

  const ready = fakeProgram();
  ready.welcome.modelReady = true;
  const second = await openWelcome(ready);
  assert.equal(await tryBoxFocused(second), true);
  await second.close();
});

test("a refresh keeps the view where the user scrolled it, also while the try box has the focus", async () => {
  const program = fakeProgram();
  program.welcome.modelReady = true; // the try box gets the focus; the shortcut keeps the refresh going
  const page = await openPage(session, program, "?view=welcome", { viewport: { width: 320, height: 420 } });
  const look = () =>
    page.evaluate(() => {
      const root = document.querySelector(".pell-welcome");
      return { top: root.scrollTop, focused: document.activeElement?.className === "pell-try-box" };
    });
  assert.ok(
    await page.$eval(".pell-welcome", (n) => n.scrollHeight > n.clientHeight),
    "the view is taller than the window",
  );
  assert.equal((await look()).focused, true);

  for (const [calls, text] of [
    [2, null],
    [3, "hello world ".repeat(20)],
  ]) {
    if (text !== null) await page.locator(".pell-try-box").fill(text);
    await page.$eval(".pell-welcome", (n) => (n.scrollTop = 10));
    await page.clock.runFor(900);
    await until(() => welcomeCalls(program) === calls, "refresh");
    await settle(page);
    assert.deepEqual(await look(), { top: 10, focused: true });
  }
  await page.close();
});

test("the view refreshes every 900 ms until the model and the shortcut are ready", async () => {
  const program = fakeProgram();
  program.welcome.micReady = false;
  const page = await openWelcome(program);
  assert.equal(welcomeCalls(program), 1);
  await page.clock.runFor(899);
  await settle(page);
  assert.equal(welcomeCalls(program), 1);
  await page.clock.runFor(1);
  await until(() => welcomeCalls(program) === 2, "first refresh");

  program.welcome.modelReady = true; // the shortcut is still not ready
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 3, "second refresh");
  await until(async () => (await page.locator(".pell-progress-track").count()) === 0, "progress bar gone");

  program.welcome.shortcutReady = true; // the microphone does not keep it going
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 4, "third refresh");
  await settle(page);
  await page.clock.runFor(10_000);
  await settle(page);
  assert.equal(welcomeCalls(program), 4);
  assert.deepEqual(await page.$$eval(".pell-dot", (n) => n.map((e) => e.className)), [
    "pell-dot ready",
    "pell-dot pending",
    "pell-dot ready",
  ]);
  await page.close();
});

test("a failed refresh ends the refreshing; a preset click draws the view and starts it again", async () => {
  const program = fakeProgram();
  const page = await openWelcome(program);
  const before = await page.locator("#app").innerHTML();
  program.failing.add("welcome");
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 2, "failed refresh");
  await page.clock.runFor(10_000);
  await settle(page);
  assert.equal(welcomeCalls(program), 2);
  assert.equal(await page.locator("#app").innerHTML(), before);

  program.failing.delete("welcome");
  program.calls.length = 0;
  await page.locator(".pell-preset", { hasText: "Left Ctrl" }).click();
  await until(() => welcomeCalls(program) === 1, "redraw after the preset");
  assert.deepEqual(program.calls, [
    { command: "act", args: { action: "shortcut:left-ctrl" } },
    { command: "welcome", args: {} },
  ]);
  await until(async () => (await page.locator(".pell-preset.active").textContent()) === "Left Ctrl", "active preset");
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 2, "refreshing again");
  await page.close();
});

test("a refused preset still redraws the view", async () => {
  const program = fakeProgram();
  program.failing.add("act");
  Object.assign(program.welcome, { modelReady: true, shortcutReady: true });
  const page = await openWelcome(program);
  program.calls.length = 0;
  await page.locator(".pell-preset", { hasText: "Left Alt" }).click();
  await until(() => welcomeCalls(program) === 1, "redraw");
  assert.deepEqual(program.commandNames(), ["act", "welcome"]);
  await page.close();
});

test("both footer buttons send finish_welcome and nothing else", async () => {
  const program = fakeProgram();
  Object.assign(program.welcome, { modelReady: true, shortcutReady: true });
  const page = await openWelcome(program);
  program.calls.length = 0;
  await page.locator(".pell-secondary").click();
  await page.locator(".pell-primary").click();
  program.failing.add("finish_welcome"); // a refusal changes nothing on screen
  const before = await page.locator("#app").innerHTML();
  await page.locator(".pell-primary").click();
  await until(() => program.calls.length === 3, "three calls");
  await settle(page);
  assert.deepEqual(program.calls, [
    { command: "finish_welcome", args: {} },
    { command: "finish_welcome", args: {} },
    { command: "finish_welcome", args: {} },
  ]);
  assert.equal(await page.locator("#app").innerHTML(), before);
  await page.close();
});

test("a keyboard user reaches the presets while the refresh keeps redrawing", async () => {
  const program = fakeProgram();
  program.welcome.modelReady = true; // the shortcut is not, so the view keeps refreshing
  const page = await openWelcome(program);
  const focused = () =>
    page.evaluate(() => {
      const node = document.activeElement;
      return { text: node?.textContent ?? null, visible: node?.matches(":focus-visible") ?? false };
    });
  assert.equal(await tryBoxFocused(page), true);

  // The presets come before the try box: Shift+Tab walks back to the last one.
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  assert.deepEqual(await focused(), { text: "Right Ctrl", visible: true });
  for (const calls of [2, 3]) {
    await page.clock.runFor(900);
    await until(() => welcomeCalls(program) === calls, "refresh");
    await settle(page);
    assert.deepEqual(await focused(), { text: "Right Ctrl", visible: true });
  }

  program.calls.length = 0;
  await page.keyboard.press("Enter");
  await until(() => welcomeCalls(program) === 1, "redraw after the preset");
  assert.deepEqual(program.calls[0], { command: "act", args: { action: "shortcut:right-ctrl" } });
  await until(async () => (await page.locator(".pell-preset.active").textContent()) === "Right Ctrl", "active preset");
  assert.equal((await focused()).text, "Right Ctrl");

  // The footer buttons keep the focus too.
  await page.locator(".pell-secondary").focus();
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 2, "refresh");
  await settle(page);
  assert.equal((await focused()).text, "Later");
  await page.close();
});

test("a refresh keeps the try box itself: its text, caret, scroll, focus and undo history", async () => {
  const program = fakeProgram();
  program.welcome.modelReady = true; // the try box gets the focus; the shortcut keeps the refresh going
  const page = await openWelcome(program);
  const box = page.locator(".pell-try-box");
  const look = () =>
    box.evaluate((n) => ({
      same: n.dataset.marked === "yes",
      focused: document.activeElement === n,
      selection: [n.selectionStart, n.selectionEnd, n.selectionDirection],
      scrollTop: n.scrollTop,
      placeholder: n.placeholder,
      label: document.querySelector(".pell-try-label").textContent,
    }));
  await page.keyboard.type(Array.from({ length: 14 }, (_, i) => `line ${i + 1}`).join("\n"));
  const typed = await box.inputValue();
  await box.evaluate((n) => {
    n.dataset.marked = "yes"; // a replaced box shows
    n.setSelectionRange(5, 9, "backward");
  });
  const before = await look();
  assert.ok(before.scrollTop > 100, `scrolled down to the caret: ${before.scrollTop}`);

  Object.assign(program.welcome, { tryPlaceholder: "Halte Rechts-Alt", allSet: "Alles bereit!" });
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 2, "refresh");
  await settle(page);
  assert.deepEqual(await look(), { ...before, placeholder: "Halte Rechts-Alt", label: "✓ Alles bereit!" });

  // The typing before the refresh can be undone, and the box still drives the label and the done button.
  await page.keyboard.press("Control+End");
  await page.keyboard.press("Control+z");
  const undone = await box.inputValue();
  assert.ok(undone.length < typed.length && typed.startsWith(undone), `undone to ${JSON.stringify(undone)}`);
  await box.fill("");
  assert.deepEqual(
    await page.evaluate(() => [
      document.querySelector(".pell-try-label").textContent,
      document.querySelector(".pell-primary").className,
    ]),
    ["Try it", "pell-primary"],
  );
  assert.equal(await page.locator(".pell-try-box").count(), 1);
  await page.close();
});

test("an input method's composition in the try box goes on through the refreshes", async () => {
  const program = fakeProgram();
  program.welcome.modelReady = true;
  const page = await openWelcome(program);
  const ime = await page.context().newCDPSession(page);
  const look = () =>
    page.evaluate(() => {
      const box = document.querySelector(".pell-try-box");
      return {
        value: box.value,
        same: box.dataset.marked === "yes",
        label: document.querySelector(".pell-try-label").textContent,
        shortcut: document.querySelectorAll(".pell-check-detail")[2].textContent,
      };
    });
  await page.locator(".pell-try-box").fill("Hi ");
  await page.$eval(".pell-try-box", (box) => (box.dataset.marked = "yes"));

  await ime.send("Input.imeSetComposition", { text: "にほん", selectionStart: 3, selectionEnd: 3 });
  program.welcome.shortcutDetail = "Right Alt · X11";
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 2, "the refresh during the composition");
  await settle(page);
  const composing = { value: "Hi にほん", same: true, label: "✓ You're all set!", shortcut: "Right Alt · X11" };
  assert.deepEqual(await look(), composing);
  // Still the same composition: the next candidate replaces the composed text.
  await ime.send("Input.imeSetComposition", { text: "日本", selectionStart: 2, selectionEnd: 2 });
  assert.deepEqual(await look(), { ...composing, value: "Hi 日本" });
  await page.clock.runFor(900);
  await until(() => welcomeCalls(program) === 3, "a second refresh during the composition");
  await settle(page);

  await ime.send("Input.insertText", { text: "日本" });
  assert.deepEqual(await look(), { ...composing, value: "Hi 日本" });
  assert.equal(await tryBoxFocused(page), true);
  assert.deepEqual(await page.locator(".pell-try-box").evaluate((n) => [n.selectionStart, n.selectionEnd]), [5, 5]);
  await page.keyboard.type("!");
  assert.equal((await look()).value, "Hi 日本!");
  await page.close();
});

test("the try box runs in the direction of what is typed", async () => {
  const program = fakeProgram();
  const page = await openWelcome(program);
  const box = page.locator(".pell-try-box");
  for (const [text, direction] of [
    ["", "ltr"],
    ["שלום!", "rtl"],
    ["Hi!", "ltr"],
  ]) {
    await box.fill(text);
    assert.equal(await box.evaluate((n) => getComputedStyle(n).direction), direction, text);
  }
  await page.close();
});
