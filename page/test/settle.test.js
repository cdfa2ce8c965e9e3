// The support's `settle`, on which every "nothing was sent" check rests: it must see a
// call that is on its way when it starts, however slowly the backend answers.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage, settle, browserForFile } from "./support/browser.js";
import { fakeProgram } from "./support/program.js";

const session = browserForFile();

test("settle returns only after the calls on their way are made and answered", async (t) => {
  for (const [name, send] of [
    // Made in a task that the answer to another call queued.
    [
      "a call from a task queued on an answer",
      () =>
        void window.pell.invoke("settings").then(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => window.pell.invoke("history", { query: "" });
          channel.port2.postMessage(null);
        }),
    ],
    // Made once the answer to another call has come.
    [
      "a call that follows an answer",
      () => void window.pell.invoke("settings").then(() => window.pell.invoke("history", { query: "" })),
    ],
  ]) {
    await t.test(name, async () => {
      const program = fakeProgram();
      const page = await openPage(session, program);
      const answer = program.invoke.bind(program);
      program.invoke = async (command, args) => {
        await new Promise((r) => setTimeout(r, 200));
        return answer(command, args);
      };
      program.calls.length = 0;
      await page.evaluate(send);
      await settle(page);
      assert.equal(program.named("history").length, 1);
      assert.equal(await page.evaluate(() => window.__pellPending), 0);
      await page.close();
    });
  }
});
