// The harness's browser mode: the program started as `sheetlark --serve` (no window, no display) and driven in
// Debian's Chromium, headless, through chromedriver. A session is one server and one browser on it, so the
// tests see the same kind of ProgramSession as in the window: scripts, keys, the mouse and the screen work
// alike. Loaded by harness.mjs when a harness starts in the browser mode.
//
// Chromium runs with a fresh profile in the session's own folder, without first-run pages, background
// networking, component updates or sync (the network here is closed), and without QUIC or the GPU.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { access, mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Harness, ProgramSession, binary, call, freePort, requireTools, stop, waitFor } from './harness.mjs';

const CHROMIUM = 'chromium';
const CHROMEDRIVER = 'chromedriver';

const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** Starts `sheetlark --serve` in `dir` and resolves with the process and the address it printed. */
export async function startServer(files, { dir, env = {}, args = [] }) {
  const server = spawn(binary, ['--serve', '--no-browser', ...args, '--', ...files], {
    cwd: dir,
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  server.stdout.on('data', (chunk) => (out += chunk));
  server.stderr.on('data', (chunk) => (err += chunk));
  try {
    const address = await waitFor(
      () => {
        if (server.exitCode !== null) throw new Error(`sheetlark --serve exited with ${server.exitCode}: ${err.trim()}`);
        return out.match(/^(http:\/\/\S+\?token=[0-9a-f]+)\r?$/m)?.[1];
      },
      { what: 'the address sheetlark --serve prints', timeoutMs: 15000 },
    );
    return { server, address, output: () => ({ out, err }) };
  } catch (error) {
    await stop(server);
    throw error;
  }
}

/** The program's exit status as a shell reports it: the code, or 128 + the signal's number. */
function exitStatus(child) {
  if (child.exitCode !== null) return child.exitCode;
  const signals = { SIGINT: 2, SIGKILL: 9, SIGTERM: 15 };
  return 128 + (signals[child.signalCode] ?? 0);
}

/** One `sheetlark --serve` with a Chromium session on it. */
export class ServedProgram extends ProgramSession {
  constructor(harness, id, stateDir, server, address, output) {
    super(harness, id, stateDir);
    this.server = server;
    /** the address the server printed, with its secret */
    this.address = address;
    /** what the server wrote so far: { out, err } */
    this.output = output;
    /** where Chromium puts downloads */
    this.downloads = path.join(stateDir, 'downloads');
  }

  async pid() {
    return this.server.pid;
  }

  /** The server's exit status once it has ended. */
  async exitStatus(timeoutMs = 10000) {
    if (this.server.exitCode === null && this.server.signalCode === null) {
      let timer;
      await Promise.race([
        once(this.server, 'exit'),
        new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Error(`sheetlark --serve did not exit within ${timeoutMs} ms`)), timeoutMs);
        }),
      ]).finally(() => clearTimeout(timer));
    }
    return exitStatus(this.server);
  }

  async isRunning() {
    return this.server.exitCode === null && this.server.signalCode === null;
  }

  async end() {
    if (this.ended) return;
    this.ended = true;
    await this.request('DELETE', '').catch(() => {});
    await stop(this.server);
    await rm(this.stateDir, { recursive: true, force: true, maxRetries: 3 });
  }
}

/** chromedriver, shared by the sessions of one test file; each session starts a server of its own. */
export class BrowserHarness extends Harness {
  static async start() {
    await requireTools(CHROMIUM, CHROMEDRIVER);
    const harness = new BrowserHarness();
    harness.mode = 'browser';
    harness.display = null;
    const port = await freePort();
    harness.driver = spawn(CHROMEDRIVER, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'] });
    harness.url = `http://127.0.0.1:${port}`;
    harness.sessions = [];
    try {
      await waitFor(
        async () => {
          if (harness.driver.exitCode !== null) throw new Error(`chromedriver exited with ${harness.driver.exitCode}`);
          const response = await fetch(`${harness.url}/status`);
          return (response.ok && (await response.json()).value?.ready) || undefined;
        },
        { what: 'chromedriver to listen' },
      );
    } catch (error) {
      await stop(harness.driver);
      throw error;
    }
    return harness;
  }

  /** Starts `sheetlark --serve` with `files` and opens its address in a new Chromium. */
  async launch(files = [], env = {}) {
    const stateDir = await mkdtemp(path.join(tmpdir(), 'sheetlark-e2e-'));
    const downloads = path.join(stateDir, 'downloads');
    await mkdir(downloads);
    let served;
    try {
      served = await startServer(files, { dir: stateDir, env });
      const value = await call(this.url, 'POST', '/session', {
        capabilities: {
          alwaysMatch: {
            browserName: 'chrome',
            'goog:chromeOptions': {
              binary: await chromiumPath(),
              args: [...CHROMIUM_FLAGS, `--user-data-dir=${path.join(stateDir, 'profile')}`, '--window-size=1280,800'],
              prefs: { 'download.default_directory': downloads, 'download.prompt_for_download': false },
            },
          },
        },
      });
      const session = new ServedProgram(this, value.sessionId, stateDir, served.server, served.address, served.output);
      this.sessions.push(session);
      // Headless Chromium saves downloads only where it is told to.
      await session.request('POST', '/chromium/send_command', {
        cmd: 'Browser.setDownloadBehavior',
        params: { behavior: 'allow', downloadPath: downloads },
      });
      await session.request('POST', '/url', { url: served.address });
      return session;
    } catch (error) {
      if (served) await stop(served.server);
      await rm(stateDir, { recursive: true, force: true, maxRetries: 3 });
      throw error;
    }
  }
}

async function chromiumPath() {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    if (!dir) continue;
    const candidate = path.join(dir, CHROMIUM);
    try {
      await access(candidate);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  return CHROMIUM;
}
