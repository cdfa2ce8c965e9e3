// One headless Chromium per test file, the built page served over http, and a page
// whose `window.pell.invoke` reaches a backend in this process.

import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before } from "node:test";
import { chromium } from "playwright-core";
import { serveDist } from "./server.js";

export const distDir = resolve(process.env.PELL_PAGE_DIST_DIR ?? "dist");
export const artifactsDir = resolve(process.env.PELL_PAGE_ARTIFACTS_DIR ?? join(tmpdir(), "pell-page-artifacts"));

// How long a test waits for what the page or the program does eventually: long enough
// for a loaded machine.
export const eventuallyMs = 30000;

// Starts the server and the browser. Time in the page stands still: tests move it with
// `page.clock.runFor`, so the page's timers fire exactly when a test says so. A failed
// start closes what it had started.
export async function startBrowser() {
  if (!existsSync(join(distDir, "settings.html"))) {
    throw new Error(`no built page in ${distDir} (build target pell-page-dist, or set PELL_PAGE_DIST_DIR)`);
  }
  const started = [];
  const close = async () => {
    for (const stop of started.reverse()) await stop();
  };
  try {
    const server = await serveDist(distDir);
    started.push(() => server.close());
    const profile = mkdtempSync(join(tmpdir(), "pell-page-chromium-"));
    started.push(() => rmSync(profile, { recursive: true, force: true }));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.PELL_CHROMIUM ?? "/usr/lib/chromium/chromium",
      headless: true,
      viewport: { width: 380, height: 560 },
    });
    started.push(() => context.close());
    // The mark `settle` sends through the same channel as the page's calls, after them.
    await context.exposeFunction("__pellSettled", () => null);
    // With no page open the clock's set-up is only recorded, and each page replays it
    // when it opens: installed and paused at the same instant, however long the two
    // calls take. On an open page the clock would run between them.
    for (const page of context.pages()) await page.close();
    const time = new Date("2026-01-01T00:00:01Z");
    await context.clock.install({ time });
    await context.clock.pauseAt(time);
    return { server, context, close };
  } catch (error) {
    await close();
    throw error;
  }
}

// The browser of a test file, started before its first test and closed after its
// last; the session returned is filled in once the browser has started.
export function browserForFile() {
  const session = {};
  before(async () => Object.assign(session, await startBrowser()));
  after(async () => session.close?.());
  return session;
}

// Opens settings.html with `query` (e.g. "?view=history") and waits until the page has sent `ready`.
export async function openPage(session, backend, query = "", { viewport, waitForReady = true } = {}) {
  const page = await session.context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  await page.exposeFunction("__pellBackend", (command, args) => backend.invoke(command, args));
  await page.addInitScript(() => {
    // Calls not answered yet, for `settle`.
    window.__pellPending = 0;
    window.pell = {
      invoke: (command, args) => {
        window.__pellPending += 1;
        return window.__pellBackend(command, args).then((answer) => {
          window.__pellPending -= 1;
          if (!answer.ok) throw new Error(answer.error);
          return JSON.parse(answer.json);
        });
      },
    };
  });
  await page.goto(`${session.server.origin}/settings.html${query}`);
  if (waitForReady) await until(() => backend.calls.some((call) => call.command === "ready"), "ready");
  return page;
}

// Polls `check` (sync or async) in real time until it holds.
export async function until(check, what = "condition", timeoutMs = eventuallyMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

// Waits until every call the page has made is answered (and drawn), but for `held`
// calls that a test keeps unanswered, and the page has nothing more to send. The page
// reacts to an answer within the task that brings it, and its timers run only inside
// `page.clock.runFor`; so a task queued after those sends a mark along the channel of
// the page's calls, and once the mark is here, every call made before it is too.
export async function settle(page, { held = 0 } = {}) {
  const answered = () => page.evaluate((held) => (window.__pellPending ?? 0) <= held, held);
  await until(answered, "the page's calls to be answered");
  await page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__pellSettled().then(resolve, reject);
        channel.port2.postMessage(null);
      }),
  );
  await until(answered, "the page's calls to be answered");
}

export async function screenshot(page, name) {
  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: join(artifactsDir, `${name}.png`) });
}
