// Starts the real program under WebDriver for the sheet-view tests and the grid benchmark: an X server of
// its own (Xvfb) unless DISPLAY is set, WebKitWebDriver on a free port, and a session whose browser is the
// sheetlark binary started with --automation and the given files.
//
// The binary is taken from SHEETLARK_BINARY, else build/release/sheetlark, else build/sheetview/sheetlark.

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder, By, until } from 'selenium-webdriver';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export function findBinary() {
  const candidates = [
    process.env.SHEETLARK_BINARY,
    path.join(repo, 'build/release/sheetlark'),
    path.join(repo, 'build/sheetview/sheetlark'),
  ].filter(Boolean);
  return candidates.find((p) => existsSync(p)) ?? null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

async function waitForPort(port, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const ok = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.end();
        resolve(true);
      });
      socket.on('error', () => resolve(false));
    });
    if (ok) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`nothing listens on port ${port}`);
}

/** An X server and a WebDriver server shared by the sessions of one test file. */
export async function startDriver() {
  const children = [];
  const env = { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1' };
  if (!env.DISPLAY) {
    const display = 90 + Math.floor(Math.random() * 400);
    const xvfb = spawn('Xvfb', [':' + display, '-screen', '0', '1400x900x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    children.push(xvfb);
    env.DISPLAY = ':' + display;
    await new Promise((r) => setTimeout(r, 500));
  }
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', ['--port=' + port], { env, stdio: 'ignore' });
  children.push(driver);
  await waitForPort(port, 10000);
  return {
    url: `http://127.0.0.1:${port}`,
    stop() {
      // Only the processes started here, by their own handles.
      for (const child of children.reverse()) child.kill('SIGTERM');
    },
  };
}

/** A session of the program with `files` on its command line; the page has started once it returns. */
export async function openProgram(server, files = [], { width = 1280, height = 800 } = {}) {
  const binary = findBinary();
  const session = await new Builder()
    .usingServer(server.url)
    .withCapabilities({
      browserName: 'Sheetlark',
      'webkitgtk:browserOptions': { binary, args: ['--automation', ...files] },
    })
    .build();
  await session.manage().window().setRect({ width, height, x: 0, y: 0 }).catch(() => {});
  // The start-up is done when the page has drawn itself and the waiting overlay is gone; only then does
  // the page listen to drops.
  await session.wait(
    () =>
      session.executeScript(
        () => (document.getElementById('root')?.childElementCount ?? 0) > 0 && !document.querySelector('.loading-overlay'),
      ),
    15000,
  );
  return session;
}

/** A folder for the fixtures of one run. */
export function fixtureDir() {
  return mkdtempSync(path.join(tmpdir(), 'sheetlark-e2e-'));
}

/** A CSV file of `rows` rows: row i (from 1) holds "r{i}" and its number, then `extra` further columns. */
export function writeCsv(dir, name, rows, extra = 1) {
  const lines = [];
  for (let i = 1; i <= rows; i++) {
    const cells = [`r${i}`, String(i)];
    for (let c = 0; c < extra; c++) cells.push(`v${i}_${c}`);
    lines.push(cells.join(','));
  }
  const file = path.join(dir, name);
  writeFileSync(file, lines.join('\n') + '\n');
  return file;
}

/** The shell's file-drop event, as the GTK drop handler dispatches it after a drop on the window. */
export function dropFiles(session, paths) {
  return session.executeScript(
    (list) => window.dispatchEvent(new CustomEvent('file-drop', { detail: list })),
    paths,
  );
}

export { By, until };
