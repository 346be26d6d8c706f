// Drives the program end to end, for the tests here and the grid benchmark: a private X server (Xvfb),
// WebKitWebDriver on a free port, and WebDriver sessions that start the program. Plain HTTP to the
// driver, so nothing beyond Node is needed.
//
// The program is started through a small wrapper script that records its
// process id and exit status in a folder of the session's own: the driver
// kills the process it started when a session ends, and the exit status of
// the program itself is what the tests check.
//
// Writing a test on it:
//
//   const harness = await Harness.start();            // fails naming Xvfb or WebKitWebDriver if missing
//   const { program } = await harness.openAndSettle([file]);   // window 1280 x 800, every sheet loaded, idle
//   await program.clickAndWait(button('次のページを表示する'), (s) => s.range === '1,001-2,000件' && s.settled,
//     { what: 'the second page' });
//   const s = await program.waitForScreen((s) => s.tabs.length === 2, 'a second tab');
//   await harness.stop();
//
// - `program.screen()` reads everything the tests look at in one round trip (see `readScreen`): tabs,
//   notices, open dialogs and menus, the view's paging state, and `settled`: the page has started, no
//   waiting overlay is up and the sheet view has no page load scheduled or running.
// - Wait for states, never for time: `program.waitForScreen(predicate, what)` and `waitFor(probe, { what })`
//   poll until the state holds, within a deadline, and when they time out they say what they waited for,
//   the last state seen and the last error a probe threw.
// - Act on a settled screen and check each action's effect: `program.clickAndWait(target, effect, options)`
//   waits for `settled`, clicks, and waits for `effect(screen)`. The waiting overlay takes every click
//   while it is up and WebDriver reports no error for a click it swallowed; with `repeatable: true` a click
//   whose effect does not show is made again, for clicks that do no harm twice (a tab's close mark, choosing
//   a tab). A click another element intercepts never happened, so it is always tried again.
// - To show that something does not happen, wait for a positive sign that its moment has passed (the
//   answer of a later command, a later load that came and went), not for a fixed time.
// - Every program a test starts must be installed by scripts/install_deps.sh; `requireTools` and `runTool`
//   fail with the missing program's name, and a test never turns into a skip because a tool is missing.
// - Keys and the mouse as a user works them: `program.pressKeys(Keys.CONTROL, Keys.TAB)` presses the keys
//   together and lets them go; `program.pointer(steps)` moves, presses and releases the mouse at window
//   coordinates (`program.rectOf(target)` says where an element is).
// - `harness.open(files, { env })` starts the program with extra environment variables (for example
//   GTK_THEME=Adwaita:dark for a dark system colour scheme).
// - Two modes, chosen by SHEETLARK_E2E_MODE (or `Harness.start({ mode })`): "window" (the default: the program's
//   own window under WebKitWebDriver) and "browser" (`sheetlark --serve` in headless Chromium under chromedriver,
//   served_program.mjs). Sessions, scripts, keys and the screen work alike in both; a flow is written once and
//   reaches the services that differ (the file dialogs) through file_dialogs.mjs.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { constants } from 'node:fs';
import { access, chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { fixtureDir, removeFixtureDir } from './fixtures.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export const binary = path.resolve(repoRoot, process.env.SHEETLARK_BINARY ?? 'build/release/sheetlark');

/** The mode the tests run in unless a file asks for one: "window" or "browser". */
export const mode = process.env.SHEETLARK_E2E_MODE ?? 'window';
if (mode !== 'window' && mode !== 'browser') throw new Error(`SHEETLARK_E2E_MODE must be window or browser, not ${mode}`);

// Must match the application name the program reports to WebDriver.
const browserName = 'Sheetlark';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A program the tests need is not installed. Waits give up on it at once instead of retrying. */
export class MissingToolError extends Error {
  constructor(tool) {
    super(`${tool} is not installed: scripts/install_deps.sh installs every program the tests run`);
    this.tool = tool;
  }
}

async function isOnPath(tool) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    if (!dir) continue;
    try {
      await access(path.join(dir, tool), constants.X_OK);
      return true;
    } catch {
      // not in this folder
    }
  }
  return false;
}

/** Fails with the first of `tools` that is not on the PATH. */
export async function requireTools(...tools) {
  for (const tool of tools) if (!(await isOnPath(tool))) throw new MissingToolError(tool);
}

/**
 * Runs `tool` with `args` and resolves with its standard output; rejects with MissingToolError when it is not
 * installed, and with its error output when it exits with another status than 0. With `timeoutMs`, a run
 * that takes longer is ended and rejects saying so.
 */
export function runTool(tool, args, { env = process.env, timeoutMs } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(tool, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    let timedOut = false;
    const timer = timeoutMs === undefined ? undefined : setTimeout(() => {
      timedOut = true;
      child.kill('SIGKILL');
    }, timeoutMs);
    child.stdout.on('data', (chunk) => (out += chunk));
    child.stderr.on('data', (chunk) => (err += chunk));
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error.code === 'ENOENT' ? new MissingToolError(tool) : error);
    });
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      if (timedOut) reject(new Error(`${tool} ${args.join(' ')} did not finish within ${timeoutMs} ms`));
      else if (code === 0) resolve(out);
      else reject(new Error(`${tool} ${args.join(' ')} exited with ${code ?? signal}${err ? ': ' + err.trim() : ''}`));
    });
  });
}

const describeValue = (value) => {
  const text = JSON.stringify(value);
  return text === undefined ? String(value) : text.length > 2000 ? text.slice(0, 2000) + '...' : text;
};

const isSomething = (value) => value !== undefined && value !== false;

/**
 * Polls `probe` until `until` holds for what it returns (by default: something other than undefined or
 * false), and resolves with that. Fails after `timeoutMs`, also when a probe hangs, saying `what` it waited
 * for, the last value and the last error.
 */
export async function waitFor(probe, { timeoutMs = 10000, intervalMs = 50, what = 'condition', until = isSomething } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  let lastValue;
  let probes = 0;
  for (;;) {
    const left = deadline - Date.now();
    let timer;
    try {
      probes++;
      const value = await Promise.race([
        probe(),
        new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Error(`a probe did not answer within the ${left} ms left`)), Math.max(left, 0));
        }),
      ]);
      if (until(value)) return value;
      lastValue = value;
    } catch (error) {
      if (error instanceof MissingToolError) throw error;
      lastError = error;
    } finally {
      clearTimeout(timer);
    }
    if (Date.now() >= deadline) {
      throw new Error(
        `timed out after ${timeoutMs} ms (${probes} probes) waiting for ${what}` +
          `; last value: ${describeValue(lastValue)}` +
          (lastError ? `; last error: ${lastError.message ?? lastError}` : ''),
      );
    }
    await sleep(Math.min(intervalMs, Math.max(deadline - Date.now(), 0)));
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

export function freePort() {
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
  await requireTools('Xvfb');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  let text = '';
  let timer;
  const display = await new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error('Xvfb named no display within 15 s')), 15000);
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
  }).catch(async (error) => {
    await stop(xvfb);
    throw error;
  }).finally(() => clearTimeout(timer));
  return { xvfb, display };
}

async function startDriver(display) {
  await requireTools('WebKitWebDriver');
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

// Longer than any of the driver's own time-outs (30 s for scripts), so that only a driver or program that
// hangs runs into it.
const commandTimeoutMs = 120000;

export async function call(url, method, route, body) {
  let response;
  let answer;
  try {
    response = await fetch(url + route, {
      method,
      headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(commandTimeoutMs),
    });
    answer = await response.json();
  } catch (error) {
    if (error?.name !== 'TimeoutError') throw error;
    throw new Error(`${method} ${route}: WebKitWebDriver did not answer within ${commandTimeoutMs / 1000} s`, { cause: error });
  }
  if (!response.ok) {
    const { error, message } = answer.value ?? {};
    throw new WebDriverError(`${method} ${route}: ${error}: ${message}`, error);
  }
  return answer.value;
}

const shellQuote = (text) => `'${text.replaceAll("'", `'\\''`)}'`;

const wrapperScript = (stateDir, env) => `#!/bin/sh
${Object.entries(env)
  .map(([name, value]) => `export ${name}=${shellQuote(value)}`)
  .join('\n')}
# The program runs in its own scratch folder: files a test names relatively, and the default files made
# for names that do not exist, land there and go with it, never in the checkout.
cd ${shellQuote(stateDir)} || exit 1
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

// The key codes WebDriver reads from typed text and key actions. A modifier typed into an element acts on the
// keys after it until NULL, and WebKitWebDriver loses the rest of that call after a NULL: type further text in
// a call of its own.
export const Keys = {
  NULL: '\uE000',
  BACKSPACE: '\uE003',
  TAB: '\uE004',
  ENTER: '\uE007',
  SHIFT: '\uE008',
  CONTROL: '\uE009',
  ALT: '\uE00A',
  ESCAPE: '\uE00C',
  PAGE_UP: '\uE00E',
  PAGE_DOWN: '\uE00F',
  END: '\uE010',
  HOME: '\uE011',
  ARROW_LEFT: '\uE012',
  ARROW_UP: '\uE013',
  ARROW_RIGHT: '\uE014',
  ARROW_DOWN: '\uE015',
  DELETE: '\uE017',
};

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

/**
 * What a window shows, read in the page in one go (it runs there: it uses nothing from this module).
 * The grid draws on a canvas; its cells are read from the hidden accessibility table the grid keeps beside it
 * (ids glide-cell-<col>-<row>; data columns count from 1, the row headers are not in that table).
 */
export function readScreen() {
  const text = (selector) => document.querySelector(selector)?.textContent ?? null;
  const texts = (selector) => [...document.querySelectorAll(selector)].map((e) => e.textContent.trim());
  const grid = document.querySelector('table[role=grid]');
  const cell = (col, row) => document.getElementById(`glide-cell-${col}-${row}`)?.textContent ?? null;
  const viewElement = document.querySelector('.sheet-view');
  const view = viewElement && {
    // A view that does not say counts as loading: it is never taken for settled.
    pageLoading: viewElement.dataset.pageLoading !== 'false',
    pageOffset: Number(viewElement.dataset.pageOffset),
    pageRows: Number(viewElement.dataset.pageRows),
    /** grows with every page that arrives (a reload too) */
    pageKey: Number(viewElement.dataset.pageKey),
    total: Number(viewElement.dataset.total),
    /** changes not yet written to the sheet, and undone ones that can come back */
    pendingCount: Number(viewElement.dataset.pendingCount),
    redoCount: Number(viewElement.dataset.redoCount),
    /** a commit is on its way */
    committing: viewElement.dataset.committing === 'true',
    /** why the last commit failed, or null */
    commitError: viewElement.querySelector('[data-testid=commit-error]')?.textContent ?? null,
    /** rows that pass the column conditions and the search (the total when nothing narrows the rows) */
    matched: Number(viewElement.dataset.matched),
    /** the count of matching rows comes after the page and is still going on (`matched` is the total meanwhile) */
    counting: viewElement.dataset.counting === 'true',
    /** the search applied to the pages */
    search: viewElement.dataset.search ?? '',
    /** what each shown column's header shows: { name, sort ("asc", "desc" or null), conditions } */
    headers: JSON.parse(viewElement.dataset.headers ?? '[]'),
    /** row numbers of the page's first rows (at most 10) */
    rowNumbers: (viewElement.dataset.rowNumbers ?? '').split(',').filter((n) => n !== '').map(Number),
    /** the strip above the grid that tells about the last table settings applied */
    notice: viewElement.querySelector('[data-testid=sheet-notice]')?.textContent ?? null,
    /** the toolbar's "該当 n 件" while the rows are narrowed */
    matchedText: viewElement.querySelector('[data-testid=matched-text]')?.textContent ?? null,
    /** the offer to make the first row the column names, when it is shown */
    headerOffer: viewElement.querySelector('[data-testid=header-offer]')?.textContent ?? null,
    /** blocks of the page's rows on their way (a large page fetches its rows as they come into view) */
    blocksLoading: Number(viewElement.dataset.blocksLoading ?? 0),
    /** the first grid row in view, and the row numbers of the rows in view (at most 10; '' while not fetched) */
    viewFirstRow: Number(viewElement.dataset.viewFirstRow ?? 0),
    viewRowNumbers: (viewElement.dataset.viewRowNumbers ?? '').split(',').filter((n, i, all) => all.length > 1 || n !== ''),
    /** the notice of a copy that fetches its rows first, when it is shown */
    copyProgress: viewElement.querySelector('[data-testid=copy-progress]')?.textContent ?? null,
  };
  const started = (document.getElementById('root')?.childElementCount ?? 0) > 0;
  const overlay = document.querySelector('.loading-overlay') !== null;
  const consoleElement = document.querySelector('.query-console');
  const resultElement = document.querySelector('.result-view');
  const queryConsole = consoleElement && {
    /** runs on their way (the overlay is up while there are) */
    running: consoleElement.dataset.running === 'true',
    results: Number(consoleElement.dataset.results),
    /** "editor", or the position of the result tab on screen */
    active: consoleElement.dataset.active,
    runsSent: Number(consoleElement.dataset.runsSent),
    /** "failed", "stopped" or "" */
    failure: consoleElement.dataset.failure,
    failureText: text('[data-testid=run-failure]'),
    tabs: texts('#sql-editor-tabs [role=tab]'),
    elapsed: text('[data-testid=elapsed-badge]'),
    resultsBadge: text('[data-testid=results-badge]'),
    runEnabled: document.querySelector('[data-testid=run-button]')?.disabled === false,
    /** the editor's lines (null while the editor tab is not shown or the editor still loads) */
    editor: document.querySelector('.cm-content')
      ? [...document.querySelectorAll('.cm-content .cm-line')].map((l) => l.textContent).join('\n')
      : null,
    hint: document.querySelector('.console-editor-hint') !== null,
    stopButton: document.querySelector('[data-testid=stop-button]') !== null,
    /** the result on screen: counts, cut notice, the grid's headers (null until it is drawn) and its sort */
    result: resultElement && {
      rows: Number(resultElement.dataset.rows),
      total: Number(resultElement.dataset.total),
      columns: Number(resultElement.dataset.columns),
      cutNotice: text('[data-testid=cut-notice]'),
      headers: grid ? texts('table[role=grid] th[role=columnheader]') : null,
      sort: resultElement.querySelector('.sheet-grid')?.dataset.sort ?? null,
    },
  };
  const statusBarElement = document.querySelector('.status-bar');
  const storageSwitch = document.getElementById('custom-toggle-switch');
  const switchOn = (id) => document.getElementById(id)?.checked ?? null;
  const exportDialog = document.querySelector('.modal.show.export-dialog');
  const gridElement = document.querySelector('.sheet-grid');
  const scroller = gridElement?.querySelector('.dvn-scroller');
  return {
    /** the page has drawn itself */
    started,
    /** the waiting overlay is up (it takes every click) */
    overlay,
    /** the sheet view's own account of its page, or null without a sheet on screen */
    view,
    /** started, no overlay, no page load scheduled or running (a click lands where it is aimed), and no count
     * of matching rows still going on (the figures are final) */
    settled:
      started && !overlay && !(view?.pageLoading ?? false) && !(view?.committing ?? false) && !(view?.counting ?? false),
    tabs: [...document.querySelectorAll('[role=tab]')].map((t) => ({
      name: t.getAttribute('aria-label'),
      status: t.dataset.status,
      active: t.getAttribute('aria-selected') === 'true',
      label: t.textContent,
      spinner: t.querySelector('.sheet-spinner') !== null,
    })),
    /** the table name of each tab's sheet, in tab order */
    tabTables: [...document.querySelectorAll('[role=tab]')].map((t) => t.dataset.table ?? null),
    toasts: [...document.querySelectorAll('.toast')].map((t) => ({ status: t.dataset.status, text: t.textContent })),
    /** titles of the dialogs shown */
    dialogs: texts('.modal.show .modal-title'),
    /** items of the grid's right-click menu, when it is open */
    gridMenu: texts('.grid-context-menu .dropdown-item'),
    /** items of the open drop-down menu */
    menu: texts('.dropdown-menu.show .dropdown-item'),
    range: document.querySelector('[data-testid=range-text]')?.firstChild?.textContent ?? null,
    total: text('[data-testid=total-text]'),
    rows: grid ? Number(grid.getAttribute('aria-rowcount')) - 1 : null,
    firstCell: cell(1, 0),
    /** the cell texts of the grid's first rows (at most 10), as its accessibility table holds them */
    firstRows: grid
      ? Array.from({ length: Math.min(10, Number(grid.getAttribute('aria-rowcount')) - 1) }, (_, r) =>
          Array.from({ length: Number(grid.getAttribute('aria-colcount')) }, (_, c) => cell(c + 1, r)),
        )
      : null,
    welcome: document.querySelector('.welcome-screen') !== null,
    /** the query console's state, or null in a window without it */
    console: queryConsole,
    /** texts of the tooltips shown (one fading out is not shown) */
    tooltips: texts('.tooltip.show'),
    /** the page-size button's text */
    pageSize: text('.sheet-page-size')?.trim() ?? null,
    /** the grid's scroll position, or null without a grid */
    scroll: scroller ? { top: scroller.scrollTop, left: scroller.scrollLeft } : null,
    /** the grid's selected ranges, "row1,col1,row2,col2" joined by ";" */
    selection: gridElement?.dataset.selection ?? null,
    /** the grid's column widths in screen order */
    columnWidths: gridElement ? gridElement.dataset.columnWidths.split(',').map(Number) : null,
    /** the heights of the grid's first rows (at most 10) */
    rowHeights: gridElement ? (gridElement.dataset.rowHeights ?? '').split(',').filter((h) => h !== '').map(Number) : null,
    /** what the sheet view shows in place of the grid when the sheet has no rows */
    emptyState: text('.sheet-empty-state'),
    /** the strip above the grid that says why a load failed */
    loadFailure: text('.sheet-load-failure'),
    /** the status bar: the storage switch and the statistics texts (null where not shown) */
    statusBar: statusBarElement && {
      label: statusBarElement.querySelector('.form-check-label')?.textContent ?? null,
      on: storageSwitch?.checked ?? null,
      disabled: storageSwitch?.disabled ?? null,
      /** the mode the bar holds, and whether a switch is on its way */
      fileBase: statusBarElement.dataset.fileBase === 'true',
      switching: statusBarElement.dataset.switching === 'true',
      average: text('[data-testid=stats-average]'),
      count: text('[data-testid=stats-count]'),
      sum: text('[data-testid=stats-sum]'),
    },
    /** the export dialog's choices while it is open (a switch that is not shown is null) */
    exportDialog: exportDialog && {
      encoding: document.getElementById('export-encoding')?.value ?? null,
      lineEnding: document.getElementById('export-line-ending')?.value ?? null,
      bom: switchOn('bom-switch'),
      quoteAll: switchOn('quote-switch'),
      escapeNewline: switchOn('escape-switch'),
      all: switchOn('all-switch'),
    },
    /** accessible name of the element with the keyboard focus */
    focused: document.activeElement?.getAttribute('aria-label') ?? null,
  };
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
  waitForPage(timeoutMs = 30000) {
    return waitFor(
      () =>
        this.execute(
          () => (document.getElementById('root')?.childElementCount ?? 0) > 0 && !document.querySelector('.loading-overlay'),
        ),
      { timeoutMs, what: 'the page to start' },
    );
  }

  /** What the main window shows (see `readScreen`). */
  screen() {
    return this.execute(readScreen);
  }

  /** Waits until `predicate(screen)` holds and resolves with that screen; a time-out shows the last one. */
  waitForScreen(predicate, what, timeoutMs = 20000) {
    return waitFor(() => this.screen(), { until: predicate, timeoutMs, what });
  }

  /** Waits until the page has started, no overlay is up and no page load is scheduled or running. */
  waitForSettled(what = 'a settled screen', timeoutMs = 20000) {
    return this.waitForScreen((s) => s.settled, what, timeoutMs);
  }

  /**
   * Clicks `target` (CSS selector or `{ xpath }`) on a settled screen and waits until `effect(screen)` holds;
   * resolves with that screen. With `repeatable`, a click whose effect has not shown after `retryAfterMs` is
   * made again (only for clicks that do no harm twice); a click another element intercepted is always made
   * again. Everything happens within `timeoutMs`.
   */
  async clickAndWait(target, effect, { what = 'the effect of a click', repeatable = false, timeoutMs = 20000, retryAfterMs = 3000 } = {}) {
    const deadline = Date.now() + timeoutMs;
    const left = () => Math.max(deadline - Date.now(), 1);
    let clicks = 0;
    // Bounded: each turn waits against the deadline, and those waits fail past it.
    for (;;) {
      const before = await this.waitForSettled(`a settled screen before the click for ${what}`, left());
      if (clicks > 0 && effect(before)) return before;
      try {
        await this.click(target);
        clicks++;
      } catch (error) {
        if (error?.code !== 'element click intercepted' || Date.now() >= deadline) throw error;
        await sleep(100);
        continue;
      }
      try {
        return await this.waitForScreen(effect, `${what} (after click ${clicks})`, repeatable ? Math.min(retryAfterMs, left()) : left());
      } catch (error) {
        if (!repeatable || Date.now() >= deadline) throw error;
      }
    }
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

  /** Runs WebDriver input actions (`sources` as the actions command takes them), then releases everything. */
  async actions(sources) {
    await this.request('POST', '/actions', { actions: sources });
    await this.request('DELETE', '/actions');
  }

  /** Presses `keys` (characters or `Keys`) together, in order, and lets them go in reverse order. */
  pressKeys(...keys) {
    const actions = [
      ...keys.map((value) => ({ type: 'keyDown', value })),
      ...[...keys].reverse().map((value) => ({ type: 'keyUp', value })),
    ];
    return this.actions([{ type: 'key', id: 'keyboard', actions }]);
  }

  /** Types `text` key by key, as a user would. */
  typeText(text) {
    const actions = [...text].flatMap((value) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ]);
    return this.actions([{ type: 'key', id: 'keyboard', actions }]);
  }

  /**
   * Works the mouse: each step is `{ move: [x, y] }` (window coordinates), `{ down: true }`, `{ up: true }`
   * (with `button: 2` for the right button)
   * or `{ pause: ms }` (within a gesture, such as the interval of a double-click).
   */
  pointer(steps) {
    const actions = steps.map((step) => {
      if (step.move) return { type: 'pointerMove', origin: 'viewport', x: Math.round(step.move[0]), y: Math.round(step.move[1]), duration: 0 };
      if (step.down) return { type: 'pointerDown', button: step.button ?? 0 };
      if (step.up) return { type: 'pointerUp', button: step.button ?? 0 };
      return { type: 'pause', duration: step.pause };
    });
    return this.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
  }

  /** Where the first element that the CSS selector matches lies in the window: { x, y, width, height }. */
  rectOf(selector) {
    return this.execute((s) => {
      const r = document.querySelector(s)?.getBoundingClientRect();
      return r ? { x: r.x, y: r.y, width: r.width, height: r.height } : null;
    }, [selector]);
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

/**
 * One harness and one fixture folder for the tests of a file: started before its first test, stopped and
 * removed after its last. Read them as `shared.harness` and `shared.dir` inside the tests.
 */
export function harnessForFile(options = {}) {
  const shared = { harness: null, dir: null };
  before(async () => {
    shared.harness = await Harness.start(options);
    shared.dir = await fixtureDir();
  });
  after(async () => {
    await shared.harness?.stop();
    await removeFixtureDir(shared.dir);
  });
  return shared;
}

/** Xvfb plus WebKitWebDriver, shared by the sessions of one test file (in the browser mode: chromedriver). */
export class Harness {
  static async start({ mode: chosen = mode } = {}) {
    await access(binary).catch(() => {
      throw new Error(`no program at ${binary}: build it first, or set SHEETLARK_BINARY`);
    });
    if (chosen === 'browser') {
      const { BrowserHarness } = await import('./served_program.mjs');
      return BrowserHarness.start();
    }
    const harness = new Harness();
    harness.mode = 'window';
    ({ xvfb: harness.xvfb, display: harness.display } = await startXvfb());
    ({ driver: harness.driver, url: harness.url } = await startDriver(harness.display));
    harness.sessions = [];
    return harness;
  }

  /**
   * Starts the program with `files` on its command line in a window of `width` x `height`, with `env` added
   * to its environment; waits for its page.
   */
  async open(files = [], { width = 1280, height = 800, env = {} } = {}) {
    const program = await this.launch(files, env);
    // A program that never gets going is ended here: WebDriver runs one session at a time, and the next
    // test must not find this one still open.
    try {
      await program.setWindowRect({ x: 0, y: 0, width, height });
      await program.waitForPage();
    } catch (error) {
      await program.end();
      throw error;
    }
    return program;
  }

  /**
   * Like `open`, then waits until every file has its tab, none of them is still loading, and the screen is
   * settled; resolves with the program and that screen.
   */
  async openAndSettle(files, { width, height, env, timeoutMs = 60000 } = {}) {
    const program = await this.open(files, { width, height, env });
    try {
      const screen = await program.waitForScreen(
        (s) => s.tabs.length === files.length && s.tabs.every((t) => t.status !== 'loading') && s.settled,
        `${files.length} sheets loaded and a settled screen`,
        timeoutMs,
      );
      return { program, screen };
    } catch (error) {
      await program.end();
      throw error;
    }
  }

  /** Starts the program with `files` as its command-line arguments and `env` added to its environment. */
  async launch(files = [], env = {}) {
    const stateDir = await mkdtemp(path.join(tmpdir(), 'sheetlark-e2e-'));
    const wrapper = path.join(stateDir, 'sheetlark-wrapper.sh');
    await writeFile(wrapper, wrapperScript(stateDir, env));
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

/**
 * Runs xdotool on the harness's display; resolves with its output, rejects when it fails, finds nothing or
 * hangs (`windowfocus --sync` on a window that went away waits for ever).
 */
export function xdotool(display, ...args) {
  return runTool('xdotool', args, { env: { ...process.env, DISPLAY: display }, timeoutMs: 15000 });
}

/** The titles of the visible windows on the harness's display. */
export async function windowNames(display) {
  const out = await xdotool(display, 'search', '--onlyvisible', '--name', '.', 'getwindowname', '%@');
  return out.split('\n').filter(Boolean);
}
