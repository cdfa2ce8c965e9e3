// The page against the program's real commands: a data folder, the history seeder,
// the fake core and pell-page-harness, whose paths CTest passes in the environment,
// and a private PulseAudio server for the microphones.

import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { eventuallyMs, until } from "../support/browser.js";

function tool(name) {
  const path = process.env[name];
  if (!path || !existsSync(path)) throw new Error(`${name} must name the built program (set by CTest)`);
  return path;
}

export function dataFolder() {
  const path = mkdtempSync(join(tmpdir(), "pell-page-real-"));
  return { path, remove: () => rmSync(path, { recursive: true, force: true }) };
}

// A settings.json holding `values`; the keys left out take their defaults.
export function writeSettings(folder, values = {}) {
  writeFileSync(join(folder, "settings.json"), JSON.stringify(values, null, 2));
}

export function readSettings(folder) {
  return JSON.parse(readFileSync(join(folder, "settings.json"), "utf8"));
}

// Entries are { id, age (seconds before now), text, app }.
export function seedHistory(folder, entries) {
  const run = spawnSync(tool("PELL_HISTORY_SEED"), [join(folder, "History.sqlite")], {
    input: JSON.stringify(entries),
    encoding: "utf8",
    timeout: eventuallyMs,
  });
  if (run.status !== 0) throw new Error(`seeding the history failed: ${run.stderr}`);
}

// The fake core on `lines` of its script (see window/services/tests/fake_core.cpp).
export async function startFakeCore(folder, lines) {
  const script = join(folder, "fake-core.script");
  writeFileSync(script, lines.join("\n") + "\n");
  const child = spawn(tool("PELL_FAKE_CORE"), [folder, script], { stdio: ["ignore", "ignore", "inherit"] });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  try {
    await until(() => existsSync(join(folder, "pell.port")), "the fake core's port file");
  } catch (error) {
    child.kill("SIGKILL");
    await exited;
    throw error;
  }
  return {
    // Request lines, one per connection.
    requests() {
      const log = join(folder, "requests.log");
      return existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : [];
    },
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}

// A private PulseAudio server in `folder` whose microphones are null sources, each
// { name, description }; stopped by its pid.
export async function startPulseServer(folder, microphones) {
  const dir = join(folder, "pulse");
  for (const sub of ["runtime", "state"]) mkdirSync(join(dir, sub), { recursive: true });
  const socket = join(dir, "native");
  const script = [
    ...microphones.map(
      (mic) => `load-module module-null-source source_name=${mic.name} description='${mic.description}'`,
    ),
    `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
  ];
  writeFileSync(join(dir, "test.pa"), script.join("\n") + "\n");
  const log = join(dir, "pulse.log");
  const args = ["-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-level=info"];
  const child = spawn("pulseaudio", [...args, `--log-target=file:${log}`, "-F", join(dir, "test.pa")], {
    stdio: "ignore",
    env: {
      HOME: dir,
      XDG_RUNTIME_DIR: join(dir, "runtime"),
      PULSE_RUNTIME_PATH: join(dir, "runtime"),
      PULSE_STATE_PATH: join(dir, "state"),
      PATH: "/usr/bin:/bin",
    },
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    await exited;
  };
  try {
    // By then every line of the script has run.
    await until(() => existsSync(log) && readFileSync(log, "utf8").includes("Daemon startup complete"), "PulseAudio");
  } catch (error) {
    await stop();
    throw error;
  }
  return { address: `unix:${socket}`, stop };
}

// Starts pell-page-harness on the data folder. Unless `audio` names a PulseAudio
// server, none is reachable, so the device list is empty whatever the machine has.
export async function startHarness(folder, { audio = `unix:${join(folder, "no-audio-server")}` } = {}) {
  const child = spawn(tool("PELL_PAGE_HARNESS"), ["--data", folder, "--language", "en"], {
    stdio: ["ignore", "pipe", "inherit"],
    env: { ...process.env, PULSE_SERVER: audio },
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  let timer;
  const origin = await new Promise((resolve, reject) => {
    timer = setTimeout(
      () => reject(new Error(`pell-page-harness did not start within ${eventuallyMs} ms`)),
      eventuallyMs,
    );
    child.once("exit", (code) => reject(new Error(`pell-page-harness exited with ${code}`)));
    createInterface({ input: child.stdout }).once("line", (line) => resolve(line.trim()));
  })
    .catch(async (error) => {
      if (child.exitCode === null) child.kill("SIGKILL");
      await exited;
      throw error;
    })
    .finally(() => clearTimeout(timer));
  const get = async (path) => (await fetch(`${origin}${path}`, { signal: AbortSignal.timeout(eventuallyMs) })).json();
  return {
    origin,
    // The backend that openPage takes: every call goes to the real dispatcher.
    backend() {
      const backend = {
        calls: [],
        async invoke(command, args) {
          backend.calls.push({ command, args });
          const response = await fetch(`${origin}/invoke`, {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ command, args }),
            signal: AbortSignal.timeout(eventuallyMs),
          });
          if (!response.ok) return { ok: false, error: `harness answered ${response.status}` };
          return response.json();
        },
        named: (command) => backend.calls.filter((call) => call.command === command),
      };
      return backend;
    },
    clipboard: async () => (await get("/harness/clipboard")).text,
    windowOperations: async () => (await get("/harness/window")).operations,
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}

// A browser session whose pages load from the harness, so that they come from the
// program's own asset table under its content security policy.
export const servedBy = (session, harness) => ({ ...session, server: { origin: harness.origin } });
