// The page's only way to the program. The shell defines `window.pell.invoke`
// before the page's script runs; tests define their own.

export type InvokeArgs = Record<string, unknown>;

declare global {
  interface Window {
    pell?: { invoke(command: string, args: InvokeArgs): Promise<unknown> };
  }
}

// Answers with the command's parsed JSON answer, or fails with its error text.
// A missing bridge fails like a refused command, so the page draws nothing.
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  return new Promise<unknown>((resolve, reject) => {
    const bridge = window.pell;
    if (!bridge) {
      reject(new Error("no bridge"));
      return;
    }
    Promise.resolve(bridge.invoke(command, args)).then(resolve, reject);
  }) as Promise<T>;
}
