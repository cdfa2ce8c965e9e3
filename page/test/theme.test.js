import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, screenshot, browserForFile, until } from "./support/browser.js";
import { fakeProgram } from "./support/program.js";

const session = browserForFile();

const shared = {
  "--deck-accent": "#2f7cf6",
  "--deck-on-accent": "#fff",
  "--deck-row-height": "22px",
  "--deck-ink": "#1a0b17",
  "--deck-candy-1": "#ff7ad9",
  "--deck-candy-2": "#ffd36e",
  "--deck-candy-3": "#6fd3ff",
  "--deck-glow": "#ff03b4",
  "--deck-moon": "#bfb5ff",
  "--deck-night": "#141414",
};
const light = {
  ...shared,
  "--deck-bg": "#f5f4f7",
  "--deck-menu": "#f6f6f8eb",
  "--deck-text": "#1d1d1f",
  "--deck-detail": "#6e6e73",
  "--deck-disabled": "#b0b0b5",
  "--deck-separator": "#0000001a",
  "color-scheme": "light",
  background: "rgb(245, 244, 247)",
};
const dark = {
  ...shared,
  "--deck-bg": "#1c1b1f",
  "--deck-menu": "#28282ceb",
  "--deck-text": "#f5f5f7",
  "--deck-detail": "#98989d",
  "--deck-disabled": "#5e5e63",
  "--deck-separator": "#ffffff1f",
  "color-scheme": "dark",
  background: "rgb(28, 27, 31)",
};

const theme = (page) =>
  page.evaluate((names) => {
    const root = getComputedStyle(document.documentElement);
    const out = Object.fromEntries(names.map((n) => [n, root.getPropertyValue(n).trim()]));
    out.background = getComputedStyle(document.body).backgroundColor;
    return out;
  }, Object.keys(light));

test("the colours follow the system appearance unless the root's data-theme says otherwise", async (t) => {
  const program = fakeProgram();
  const page = await openPage(session, program);
  for (const [scheme, dataTheme, expected] of [
    ["light", null, light],
    ["dark", null, dark],
    ["dark", "light", light],
    ["light", "dark", dark],
    ["dark", "dark", dark],
    ["dark", "sepia", dark],
  ]) {
    await t.test(`${scheme} system, data-theme ${dataTheme}`, async () => {
      await page.emulateMedia({ colorScheme: scheme });
      await page.evaluate((value) => {
        if (value === null) document.documentElement.removeAttribute("data-theme");
        else document.documentElement.setAttribute("data-theme", value);
      }, dataTheme);
      assert.deepEqual(await theme(page), expected);
    });
  }
  await page.close();
});

test("the page never sets data-theme itself", async () => {
  const program = fakeProgram();
  for (const query of ["", "?view=history", "?view=welcome"]) {
    const page = await openPage(session, program, query);
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute("data-theme")), null);
    await page.close();
  }
});

test("screenshots of every view, light and dark", async () => {
  for (const scheme of ["light", "dark"]) {
    const settings = fakeProgram();
    settings.lines[0] = { ...settings.lines[0], title: "Pell · idle (ready)" };
    const page = await openPage(session, settings);
    await page.emulateMedia({ colorScheme: scheme });
    await page.locator(".deck-row", { hasText: "Hold to talk" }).hover();
    await screenshot(page, `settings-${scheme}`);
    await page.close();

    const history = fakeProgram();
    const historyPage = await openPage(session, history, "?view=history");
    await historyPage.emulateMedia({ colorScheme: scheme });
    await historyPage.locator(".pell-entry").nth(1).click();
    await until(
      async () => (await historyPage.locator(".pell-entry-meta").nth(1).textContent()).startsWith("COPIED"),
      "mark",
    );
    await screenshot(historyPage, `history-${scheme}`);
    await historyPage.close();

    const welcome = fakeProgram();
    Object.assign(welcome.welcome, { modelPercent: 42, modelDetail: "Downloading voice model… (42%)" });
    const welcomePage = await openPage(session, welcome, "?view=welcome", { viewport: { width: 460, height: 590 } });
    await welcomePage.emulateMedia({ colorScheme: scheme });
    await welcomePage.locator(".pell-try-box").fill("Hello from the try box");
    await screenshot(welcomePage, `welcome-${scheme}`);
    await welcomePage.close();
  }
});
