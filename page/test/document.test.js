import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { distDir, openPage, settle, browserForFile, until } from "./support/browser.js";
import { fakeProgram } from "./support/program.js";

const session = browserForFile();

test("the build holds the document and three hashed assets under /assets/", () => {
  const assets = readdirSync(join(distDir, "assets")).sort();
  assert.equal(assets.length, 3, assets.join(", "));
  const [font, css, js] = ["Silkscreen-Regular", "settings", "settings"].map((name, i) => {
    const ext = [".ttf", ".css", ".js"][i];
    const found = assets.find((f) => new RegExp(`^${name}-[A-Za-z0-9_-]{8}\\${ext}$`).test(f));
    assert.ok(found, `${name}-<hash>${ext} in ${assets.join(", ")}`);
    return found;
  });

  const html = readFileSync(join(distDir, "settings.html"), "utf8");
  const scripts = [...html.matchAll(/<script\b[^>]*>/g)].map((m) => m[0]);
  assert.deepEqual(scripts.length, 1);
  assert.match(scripts[0], new RegExp(`type="module"`));
  assert.match(scripts[0], new RegExp(`src="/assets/${js}"`));
  assert.doesNotMatch(html, /<script\b[^>]*>[^<\s]/, "no inline script");
  const sheets = [...html.matchAll(/<link\b[^>]*rel="stylesheet"[^>]*>/g)].map((m) => m[0]);
  assert.equal(sheets.length, 1);
  assert.match(sheets[0], new RegExp(`href="/assets/${css}"`));
  assert.match(readFileSync(join(distDir, "assets", css), "utf8"), new RegExp(`url\\(/assets/${font}\\)`));
});

test("the document: language, character set, viewport, title and the app element", async () => {
  const program = fakeProgram();
  const page = await openPage(session, program);
  const head = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    charset: document.characterSet,
    viewport: document.querySelector('meta[name="viewport"]')?.getAttribute("content"),
    title: document.title,
    mains: [...document.body.children].map((e) => `${e.tagName}#${e.id}[${e.getAttribute("data-page")}]`),
  }));
  assert.deepEqual(head, {
    lang: "en",
    charset: "UTF-8",
    viewport: "width=device-width, initial-scale=1",
    title: "Pell",
    mains: ["MAIN#app[settings]"],
  });
  // The style sheet's font face points at the built font file.
  assert.equal(await page.evaluate(() => document.fonts.load('12px "Silkscreen"').then((f) => f.length)), 1);
  await page.close();
});

test("the view comes from the URL and `ready` follows the first drawing", async (t) => {
  const cases = [
    ["", "settings", ["settings", "ready"]],
    ["?view=settings", "settings", ["settings", "ready"]],
    ["?view=history", "history", ["settings", "history", "ready"]],
    ["?view=welcome", "welcome", ["welcome", "ready"]],
    ["?view=Welcome", "settings", ["settings", "ready"]],
    ["?view=history%20", "settings", ["settings", "ready"]],
    ["?view=", "settings", ["settings", "ready"]],
    ["?other=1&view=welcome", "welcome", ["welcome", "ready"]],
  ];
  for (const [query, view, commands] of cases) {
    await t.test(query || "(no query)", async () => {
      const program = fakeProgram();
      const page = await openPage(session, program, query);
      assert.deepEqual(program.commandNames(), commands);
      const drawn = await page.evaluate(() =>
        document.querySelector(".pell-welcome")
          ? "welcome"
          : document.querySelector(".pell-search")
            ? "history"
            : document.querySelector(".deck-menu")
              ? "settings"
              : "nothing",
      );
      assert.equal(drawn, view);
      await page.close();
    });
  }
});

test("a failed first drawing leaves the page empty and still sends `ready`", async (t) => {
  for (const [query, failing] of [
    ["", "settings"],
    ["?view=history", "settings"],
    ["?view=history", "history"],
    ["?view=welcome", "welcome"],
  ]) {
    await t.test(`${query || "settings"} with ${failing} failing`, async () => {
      const program = fakeProgram();
      program.failing.add(failing);
      const page = await openPage(session, program, query);
      assert.equal(program.named("ready").length, 1);
      assert.equal(await page.evaluate(() => document.getElementById("app").childElementCount), 0);
      assert.equal(await page.evaluate(() => document.body.innerText.trim()), "");
      await page.close();
    });
  }
});

test("a rejected `ready` and a missing bridge are ignored", async () => {
  const program = fakeProgram();
  program.failing.add("ready");
  const page = await openPage(session, program);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e));
  await page.reload();
  await until(() => program.named("ready").length === 2, "second ready");
  assert.equal(await page.locator(".deck-row").count(), program.lines.filter((l) => l.kind === "row").length);
  assert.deepEqual(errors, []);

  const bare = await session.context.newPage();
  const bareErrors = [];
  bare.on("pageerror", (e) => bareErrors.push(e));
  await bare.goto(`${session.server.origin}/settings.html`);
  await settle(bare);
  assert.equal(await bare.evaluate(() => document.getElementById("app").childElementCount), 0);
  assert.deepEqual(bareErrors, []);
  await bare.close();
  await page.close();
});
