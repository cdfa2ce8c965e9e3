// The invoke bridge's page half, injected into the top frame before any page
// script runs: the page's only way to the program. Errors come back as their
// text, the way commands give them.
(() => {
  const handler = window.webkit.messageHandlers.pell;
  const { stringify, parse } = JSON;
  async function invoke(command, args) {
    // Arguments and answers cross as JSON text, which keeps their key order;
    // raw bytes travel as a list of numbers, marked as such.
    const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const text = raw
      ? stringify(Array.from(new Uint8Array(args.buffer ?? args)))
      : args === undefined
        ? "{}"
        : (stringify(args) ?? "null");
    let answer;
    try {
      answer = await handler.postMessage({ command: String(command), raw, args: text });
    } catch (error) {
      throw error instanceof Error ? error.message : error;
    }
    // A command's error text comes as { error }: a rejection's message would
    // end at the first U+0000. Needed while WebKit's script message reply
    // rejects only with a C string (webkit_script_message_reply_return_error_message).
    if (typeof answer !== "string") throw answer.error;
    return parse(answer);
  }
  Object.defineProperty(window, "pell", { value: Object.freeze({ invoke }) });
})();
