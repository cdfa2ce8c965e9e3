// One headless Chromium per test file, the built page served over http, and a page
// whose `window.pell.invoke` reaches a backend in this process.

import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { serveDist } from "./server.js";

export const distDir = resolve(process.env.PELL_PAGE_DIST_DIR ?? "dist");
export const artifactsDir = resolve(process.env.PELL_PAGE_ARTIFACTS_DIR ?? join(tmpdir(), "pell-page-artifacts"));

// Starts the server and the browser. Time in the page stands still: tests move it with
// `page.clock.runFor`, so the page's timers fire exactly when a test says so.
export async function startBrowser() {
  if (!existsSync(join(distDir, "settings.html"))) {
    throw new Error(`no built page in ${distDir} (build target pell-page-dist, or set PELL_PAGE_DIST_DIR)`);
  }
  const server = await serveDist(distDir);
  const profile = mkdtempSync(join(tmpdir(), "pell-page-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.PELL_CHROMIUM ?? "/usr/lib/chromium/chromium",
    headless: true,
    viewport: { width: 380, height: 560 },
  });
  await context.clock.install({ time: new Date("2026-01-01T00:00:00Z") });
  await context.clock.pauseAt(new Date("2026-01-01T00:00:01Z"));
  return {
    server,
    context,
    async close() {
      await context.close();
      await server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens settings.html with `query` (e.g. "?view=history") and waits until the page has sent `ready`.
export async function openPage(session, backend, query = "", { viewport, waitForReady = true } = {}) {
  const page = await session.context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  await page.exposeFunction("__pellBackend", (command, args) => backend.invoke(command, args));
  await page.addInitScript(() => {
    window.pell = {
      invoke: (command, args) =>
        window.__pellBackend(command, args).then((answer) => {
          if (!answer.ok) throw new Error(answer.error);
          return JSON.parse(answer.json);
        }),
    };
  });
  await page.goto(`${session.server.origin}/settings.html${query}`);
  if (waitForReady) await until(() => backend.calls.some((call) => call.command === "ready"), "ready");
  return page;
}

// Polls `check` (sync or async) in real time until it holds.
export async function until(check, what = "condition", timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

// Gives the page a moment to send anything it was going to send.
export async function settle(page, ms = 100) {
  await page.evaluate(() => 0);
  await new Promise((r) => setTimeout(r, ms));
  await page.evaluate(() => 0);
}

export async function screenshot(page, name) {
  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: join(artifactsDir, `${name}.png`) });
}
