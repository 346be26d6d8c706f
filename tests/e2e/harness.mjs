// Drives the program end to end, for the tests here and the grid benchmark: a private X server (Xvfb),
// WebKitWebDriver on a free port, and WebDriver sessions that start the program. Plain HTTP to the
// driver, so nothing beyond Node is needed.
//
// The program is started through a small wrapper script that records its
// process id and exit status in a folder of the session's own: the driver
// kills the process it started when a session ends, and the exit status of
// the program itself is what the tests check.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { access, chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export const binary = path.resolve(repoRoot, process.env.SHEETLARK_BINARY ?? 'build/release/sheetlark');

// Must match the application name the program reports to WebDriver.
const browserName = 'Sheetlark';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `probe` until it returns something other than undefined or false, or fails after `timeoutMs`. */
export async function waitFor(probe, { timeoutMs = 10000, intervalMs = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== false) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}` + (lastError ? `: ${lastError.message ?? lastError}` : ''));
    }
    await sleep(intervalMs);
  }
}

function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Ends a child process: SIGTERM, and SIGKILL if it is still there after 2 s. */
export async function stop(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const exited = once(child, 'exit');
  const timer = setTimeout(() => child.kill('SIGKILL'), 2000);
  await exited;
  clearTimeout(timer);
}

/** An X server on a display number it picks itself (-displayfd). */
export async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  let text = '';
  const display = await new Promise((resolve, reject) => {
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
  });
  return { xvfb, display };
}

async function startDriver(display) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    // No D-Bus session under test: keep GTK's settings (the file chooser
    // writes some) in memory instead of warning about dconf.
    env: { ...process.env, DISPLAY: display, GSETTINGS_BACKEND: 'memory' },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const url = `http://127.0.0.1:${port}`;
  await waitFor(
    async () => {
      if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
      const response = await fetch(`${url}/status`);
      return response.ok || undefined;
    },
    { what: 'WebKitWebDriver to listen' },
  );
  return { driver, url };
}

/** A failed WebDriver command; `code` is the error code it answered ("element click intercepted"). */
export class WebDriverError extends Error {
  constructor(message, code) {
    super(message);
    this.code = code;
  }
}

async function call(url, method, route, body) {
  const response = await fetch(url + route, {
    method,
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) {
    const { error, message } = answer.value ?? {};
    throw new WebDriverError(`${method} ${route}: ${error}: ${message}`, error);
  }
  return answer.value;
}

const shellQuote = (text) => `'${text.replaceAll("'", `'\\''`)}'`;

const wrapperScript = (stateDir) => `#!/bin/sh
# Runs the program in a subshell that outlives this script, so its exit
# status is written even when WebDriver kills this script at session end.
(
  ${shellQuote(binary)} "$@" &
  echo $! > ${shellQuote(path.join(stateDir, 'pid'))}
  wait $!
  status=$?
  # The folder is gone when the harness has already cleaned up.
  { echo $status > ${shellQuote(path.join(stateDir, 'status'))}; } 2>/dev/null
) &
wait $!
`;

// A script is a function body, or a function called with the arguments (the last one is the callback of
// an async script).
const scriptText = (script) => (typeof script === 'function' ? `return (${script}).apply(null, arguments);` : script);

// The key codes WebDriver reads from typed text.
export const Keys = { DELETE: '\uE017', END: '\uE010', HOME: '\uE011' };

// The property that names an element in WebDriver's answers.
const elementKey = 'element-6066-11e4-a52e-4f735466cecf';

/** A CSS selector, or `{ xpath }`, as the locator WebDriver takes. */
const locator = (target) =>
  typeof target === 'string' ? { using: 'css selector', value: target } : { using: 'xpath', value: target.xpath };

/** An element of the current page. */
export class PageElement {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }

  request(method, route, body) {
    return this.session.request(method, `/element/${this.id}${route}`, body);
  }

  /** The first element inside this one that `target` (CSS selector or `{ xpath }`) matches. */
  async find(target) {
    return new PageElement(this.session, (await this.request('POST', '/element', locator(target)))[elementKey]);
  }

  click() {
    return this.request('POST', '/click', {});
  }

  /** Types `keys` (text and `Keys`) into the element. */
  type(...keys) {
    return this.request('POST', '/value', { text: keys.join('') });
  }

  isEnabled() {
    return this.request('GET', '/enabled');
  }
}

/** One run of the program under a WebDriver session. */
export class ProgramSession {
  constructor(harness, id, stateDir) {
    this.harness = harness;
    this.id = id;
    this.stateDir = stateDir;
    this.ended = false;
  }

  request(method, route, body) {
    return call(this.harness.url, method, `/session/${this.id}${route}`, body);
  }

  /** Runs a script in the current window's page; `args` are its arguments. */
  execute(script, args = []) {
    return this.request('POST', '/execute/sync', { script: scriptText(script), args });
  }

  /** Runs an async script; it ends by calling the last argument with its result. */
  executeAsync(script, args = []) {
    return this.request('POST', '/execute/async', { script: scriptText(script), args });
  }

  /** The first element of the current page that `target` (CSS selector or `{ xpath }`) matches. */
  async find(target) {
    return new PageElement(this, (await this.request('POST', '/element', locator(target)))[elementKey]);
  }

  /** Clicks the first element of the current page that `target` matches. */
  async click(target) {
    return (await this.find(target)).click();
  }

  /** Waits until the UI has drawn itself and no waiting overlay covers it; only then does it take drops. */
  waitForPage(timeoutMs = 15000) {
    return waitFor(
      () =>
        this.execute(
          () => (document.getElementById('root')?.childElementCount ?? 0) > 0 && !document.querySelector('.loading-overlay'),
        ),
      { timeoutMs, what: 'the page to start' },
    );
  }

  /** POSTs `body` to `route` from the page and gives back status, content type and body text. */
  pageFetch(route, body, method = 'POST') {
    return this.executeAsync(
      `const [route, body, method, done] = arguments;
       fetch(route, method === 'GET' ? {} : { method, body })
         .then(async (r) => done({ status: r.status, type: r.headers.get('content-type'), body: await r.text() }))
         .catch((e) => done({ status: -1, type: null, body: String(e) }));`,
      [route, body, method],
    );
  }

  title() {
    return this.request('GET', '/title');
  }

  /** Moves and sizes the current window: `{ x, y, width, height }`. */
  setWindowRect(rect) {
    return this.request('POST', '/window/rect', rect);
  }

  windowHandles() {
    return this.request('GET', '/window/handles');
  }

  currentWindow() {
    return this.request('GET', '/window');
  }

  switchToWindow(handle) {
    return this.request('POST', '/window', { handle });
  }

  /** Closes the current window; resolves with the handles still open. */
  closeWindow() {
    return this.request('DELETE', '/window');
  }

  async pid() {
    return Number(await waitFor(() => readFile(path.join(this.stateDir, 'pid'), 'utf8').catch(() => undefined), {
      what: 'the program to start',
    }));
  }

  /** The program's exit status once it has ended by itself. */
  async exitStatus(timeoutMs = 10000) {
    const text = await waitFor(() => readFile(path.join(this.stateDir, 'status'), 'utf8').catch(() => undefined), {
      timeoutMs,
      what: 'the program to exit',
    });
    return Number(text.trim());
  }

  async isRunning() {
    return isAlive(await this.pid());
  }

  async end() {
    if (this.ended) return;
    this.ended = true;
    await this.request('DELETE', '').catch(() => {});
    const pid = await this.pid().catch(() => undefined);
    if (pid && isAlive(pid)) process.kill(pid, 'SIGKILL');
    // The wrapper writes the exit status into the folder as the program ends; removing the folder while
    // it does so fails (the folder is not empty any more).
    if (pid) await this.exitStatus(2000).catch(() => {});
    await rm(this.stateDir, { recursive: true, force: true, maxRetries: 3 });
  }
}

/** Xvfb plus WebKitWebDriver, shared by the sessions of one test file. */
export class Harness {
  static async start() {
    await access(binary).catch(() => {
      throw new Error(`no program at ${binary}: build it first, or set SHEETLARK_BINARY`);
    });
    const harness = new Harness();
    ({ xvfb: harness.xvfb, display: harness.display } = await startXvfb());
    ({ driver: harness.driver, url: harness.url } = await startDriver(harness.display));
    harness.sessions = [];
    return harness;
  }

  /** Starts the program with `files` as its command-line arguments. */
  async launch(files = []) {
    const stateDir = await mkdtemp(path.join(tmpdir(), 'sheetlark-e2e-'));
    const wrapper = path.join(stateDir, 'sheetlark-wrapper.sh');
    await writeFile(wrapper, wrapperScript(stateDir));
    await chmod(wrapper, 0o755);
    const value = await call(this.url, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName,
          'webkitgtk:browserOptions': { binary: wrapper, args: ['--automation', ...files] },
        },
      },
    });
    const session = new ProgramSession(this, value.sessionId, stateDir);
    this.sessions.push(session);
    return session;
  }

  async stop() {
    for (const session of this.sessions ?? []) await session.end();
    await stop(this.driver);
    await stop(this.xvfb);
  }
}

/** Runs xdotool on the harness's display; resolves with its output. */
export async function xdotool(display, ...args) {
  const child = spawn('xdotool', args, { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  child.stdout.on('data', (chunk) => (out += chunk));
  await once(child, 'exit');
  return out;
}

/** The titles of the visible windows on the harness's display. */
export async function windowNames(display) {
  const out = await xdotool(display, 'search', '--onlyvisible', '--name', '.', 'getwindowname', '%@');
  return out.split('\n').filter(Boolean);
}
