import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, screenshot, settle, browserForFile, until } from "./support/browser.js";
import { fakeProgram } from "./support/program.js";

const session = browserForFile();

// Everything the script drew for one row, as the user agent sees it.
const describeRows = (page) =>
  page.$$eval(".pell-body > .deck-menu[role=menu] > *", (nodes) =>
    nodes.map((n) =>
      n.className === "deck-separator"
        ? { separator: n.getAttribute("role") === "separator" && n.childNodes.length === 0 }
        : {
            role: n.getAttribute("role"),
            disabled: n.getAttribute("aria-disabled"),
            checked: n.getAttribute("aria-checked"),
            label: n.getAttribute("aria-label"),
            parts: [...n.children].map((c) => `${c.tagName}.${c.className}=${c.textContent}`),
          },
    ),
  );

test("the settings view draws the tab bar and every line of the answer", async () => {
  const program = fakeProgram();
  program.labels.settingsTab = "Einstellungen";
  program.lines = [
    { kind: "row", title: "Pell is not running", detail: null, enabled: false, checked: false, action: null },
    { kind: "separator" },
    { kind: "row", title: "Shortcut", detail: "Right Alt", enabled: false, checked: false, action: null },
    { kind: "row", title: "Right Alt", detail: null, enabled: true, checked: true, action: "shortcut:right-alt" },
    { kind: "row", title: "Check for Updates", detail: "", enabled: true, checked: false, action: "check-updates" },
    { kind: "row", title: "", detail: null, enabled: true, checked: false, action: "mic:x" },
  ];
  const page = await openPage(session, program);

  const tabs = await page.$$eval("#app > nav.pell-tabs[role=tablist] > *", (nodes) =>
    nodes.map((n) => [
      n.tagName,
      n.type,
      n.className,
      n.getAttribute("role"),
      n.getAttribute("aria-selected"),
      n.textContent,
    ]),
  );
  assert.deepEqual(tabs, [
    ["BUTTON", "button", "pell-tab", "tab", "true", "Einstellungen"],
    ["BUTTON", "button", "pell-tab", "tab", "false", "History"],
  ]);
  assert.deepEqual(await page.$$eval("#app > *", (n) => n.map((e) => e.className)), ["pell-tabs", "pell-body"]);

  const check = (text) => `SPAN.deck-row-check=${text}`;
  assert.deepEqual(await describeRows(page), [
    {
      role: "menuitem",
      disabled: "true",
      checked: null,
      label: "Pell is not running",
      parts: [check(""), "SPAN.deck-row-title=Pell is not running"],
    },
    { separator: true },
    {
      role: "menuitem",
      disabled: "true",
      checked: null,
      label: "Shortcut, Right Alt",
      parts: [check(""), "SPAN.deck-row-title=Shortcut", "SPAN.deck-row-detail=Right Alt"],
    },
    {
      role: "menuitem",
      disabled: null,
      checked: "true",
      label: "Right Alt",
      parts: [check("✓"), "SPAN.deck-row-title=Right Alt"],
    },
    // An empty detail is no detail.
    {
      role: "menuitem",
      disabled: null,
      checked: null,
      label: "Check for Updates",
      parts: [check(""), "SPAN.deck-row-title=Check for Updates"],
    },
    { role: "menuitem", disabled: null, checked: null, label: "", parts: [check(""), "SPAN.deck-row-title="] },
  ]);
  await page.close();
});

test("a click on an enabled row sends its action and draws the answer that follows", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program);
  const muted = page.locator(".deck-row", { hasText: "Mute sounds" });
  assert.equal(await muted.getAttribute("aria-checked"), null);

  program.calls.length = 0;
  await muted.click();
  await until(() => program.named("settings").length === 1, "settings after act");
  assert.deepEqual(program.calls, [
    { command: "act", args: { action: "toggle:muted" } },
    { command: "settings", args: {} },
  ]);
  await until(async () => (await muted.getAttribute("aria-checked")) === "true", "redrawn row");

  // A device id with colons goes out whole.
  program.calls.length = 0;
  await page.locator(".deck-row", { hasText: "Studio Mic" }).click();
  await until(() => program.named("settings").length === 1, "settings after act");
  assert.deepEqual(program.named("act")[0].args, { action: "mic:{0.0.1.00000000}:studio" });
  await page.close();
});

test("a refused action redraws the unchanged view and shows no error text", async () => {
  const program = fakeProgram();
  program.commands.act = ({ action }) => {
    throw new Error(`unknown action: ${action}`);
  };
  const page = await openPage(session, program);
  const row = page.locator(".deck-row", { hasText: "Top right" });
  // The click gives the row the focus, which makes it the menu's Tab stop: so it is before too.
  await row.focus();
  const before = await page.locator("#app").innerHTML();
  program.calls.length = 0;
  await row.click();
  await until(() => program.named("settings").length === 1, "settings after refused act");
  await settle(page);
  assert.equal(await page.locator("#app").innerHTML(), before);
  assert.doesNotMatch(await page.locator("body").innerText(), /unknown action/);
  await page.close();
});

test("disabled rows send nothing and do not light up under the pointer", async () => {
  const program = fakeProgram();
  // Also a disabled row that carries an action: only `enabled` decides.
  program.lines.push({
    kind: "row",
    title: "Odd row",
    detail: "x",
    enabled: false,
    checked: false,
    action: "toggle:muted",
  });
  const page = await openPage(session, program);
  const colours = await page.evaluate(() => {
    const css = getComputedStyle(document.documentElement);
    const probe = document.createElement("div");
    document.body.append(probe);
    const resolve = (name) => {
      probe.style.color = css.getPropertyValue(name);
      return getComputedStyle(probe).color;
    };
    const out = {
      disabled: resolve("--deck-disabled"),
      accent: resolve("--deck-accent"),
      onAccent: resolve("--deck-on-accent"),
    };
    probe.remove();
    return out;
  });

  program.calls.length = 0;
  for (const title of ["Pell is not running", "Shortcut", "Indicator", "Microphone", "Odd row"]) {
    const row = page.locator(".deck-row", { hasText: title }).first();
    await row.hover();
    const style = await row.evaluate((n) => ({
      color: getComputedStyle(n).color,
      background: getComputedStyle(n).backgroundColor,
    }));
    assert.equal(style.color, colours.disabled, title);
    assert.equal(style.background, "rgba(0, 0, 0, 0)", title);
    await row.click({ force: true });
  }
  // Clicked last, so anything the disabled rows had sent would come before it.
  const enabled = page.locator(".deck-row", { hasText: "Hold to talk" });
  await enabled.hover();
  const lit = await enabled.evaluate((n) => ({
    color: getComputedStyle(n).color,
    background: getComputedStyle(n).backgroundColor,
  }));
  assert.deepEqual(lit, { color: colours.onAccent, background: colours.accent });
  await enabled.click();
  await until(() => program.named("settings").length === 1, "redraw");
  assert.deepEqual(program.commandNames(), ["act", "settings"]);
  assert.deepEqual(program.calls[0].args, { action: "mode:hold" });
  await page.close();
});

test("a redraw after a row click keeps the list where it was scrolled", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program);
  const body = page.locator(".pell-body");
  await page.locator(".deck-row", { hasText: "Made by Ardwin" }).scrollIntoViewIfNeeded();
  const scrolled = await body.evaluate((n) => n.scrollTop);
  assert.ok(scrolled > 0, "the settings list is taller than the window");
  program.calls.length = 0;
  await page.locator(".deck-row", { hasText: "Made by Ardwin" }).click();
  await until(() => program.named("settings").length === 1, "redraw");
  await settle(page);
  assert.equal(await body.evaluate((n) => n.scrollTop), scrolled);
  await page.close();
});

test("a click on the current tab does nothing", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program);
  program.calls.length = 0;
  await page.locator(".pell-tab", { hasText: "Settings" }).click();
  await settle(page);
  assert.deepEqual(program.calls, []);
  await page.close();
});

test("overlapping tab drawings: the one that lands last stays, and its tabs still work", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program);
  // Hold back the next `history` answer.
  let release;
  let holding = false;
  const held = new Promise((resolve) => (release = resolve));
  const invoke = program.invoke.bind(program);
  program.invoke = async (command, args) => {
    if (command === "history" && release) {
      holding = true;
      await held;
    }
    return invoke(command, args);
  };
  const selected = () => page.$$eval(".pell-tab", (n) => n.map((e) => e.getAttribute("aria-selected")));

  await page.locator(".pell-tab", { hasText: "History" }).click();
  await until(() => holding, "history asked");
  await page.locator(".pell-tab", { hasText: "Settings" }).click();
  await until(() => program.named("settings").length === 3, "settings drawn again");
  await settle(page, { held: 1 });
  release();
  release = undefined;
  await page.locator(".pell-search").waitFor();
  assert.deepEqual(await selected(), ["false", "true"]);

  program.calls.length = 0;
  await page.locator(".pell-tab", { hasText: "Settings" }).click();
  await page.locator(".deck-menu").waitFor();
  assert.deepEqual(program.commandNames(), ["settings"]);
  assert.deepEqual(await selected(), ["true", "false"]);
  await page.close();
});

test("long titles and details stay inside the window; the detail gives way to the title", async (t) => {
  const update = "Pell 0.3.0 is ready: a quieter indicator, faster start-up and fixes for Bluetooth headsets. ".repeat(
    4,
  );
  const title = "A microphone whose name goes on and on: Studio Condenser USB Pro Series Mark II";
  // Which parts are cut, and which still show a good share of their text.
  for (const [name, row, cut, wide] of [
    ["a long update text", { title: "Check for Updates", detail: update }, ["detail"], ["title", "detail"]],
    ["a long title alone", { title, detail: null }, ["title"], ["title"]],
    ["a long title and a long detail", { title, detail: update }, ["title", "detail"], ["title"]],
  ]) {
    await t.test(name, async () => {
      const program = fakeProgram();
      program.lines = [
        { kind: "row", enabled: true, checked: true, action: "check-updates", ...row },
        ...program.lines,
      ];
      const page = await openPage(session, program, "", { viewport: { width: 380, height: 560 } });
      const look = await page.evaluate(() => {
        const row = document.querySelector(".deck-row");
        const part = (name) => {
          const node = row.querySelector(`.deck-row-${name}`);
          if (!node) return null;
          return {
            width: node.clientWidth,
            cut: node.scrollWidth > node.clientWidth,
            overflow: getComputedStyle(node).textOverflow,
          };
        };
        const outside = [...document.querySelectorAll("#app *")]
          .filter((n) => {
            const box = n.getBoundingClientRect();
            return box.width > 0 && (box.left < 0 || box.right > window.innerWidth);
          })
          .map((n) => n.className);
        const body = document.querySelector(".pell-body");
        return { title: part("title"), detail: part("detail"), outside, scrolls: body.scrollWidth > body.clientWidth };
      });
      assert.deepEqual(look.outside, []);
      assert.equal(look.scrolls, false);
      assert.deepEqual(
        ["title", "detail"].filter((part) => look[part]?.cut),
        cut,
      );
      for (const part of ["title", "detail"]) if (look[part]) assert.equal(look[part].overflow, "ellipsis", part);
      for (const part of wide) assert.ok(look[part].width > 60, `${part} is ${look[part].width} px wide`);
      if (!cut.includes("title")) {
        const natural = await page.$eval(".deck-row-title", (n) => n.scrollWidth);
        assert.equal(look.title.width, natural);
      }
      await screenshot(page, `settings-long-${name.replaceAll(" ", "-")}`);
      await page.close();
    });
  }
});
