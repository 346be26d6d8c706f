// The Windows program under Wine beside the Linux program, in one run on one machine: each is started as
// `sheetlark --serve` and driven over HTTP (no browser), and each prints
//   - the import of a generated 1,000,000 x 10 CSV file (invoke_open to the sheet's emit-open event);
//   - a page of 1,000 rows (invoke_select, request to the parsed answer) at offsets across the sheet.
// The Linux program is the reference measured in the same run; the machine's load is printed before and
// after each program. Both programs import into memory, with the same core and the same SQLite.
//
// Run (a Wine prefix ready, as scripts/test_windows.sh makes one, or the user's own):
//   node bench/windows_wine.mjs [rows=1000000] [samples=10]
// after building build/release/sheetlark and build/windows/sheetlark.exe.

import { spawn } from 'node:child_process';
import http from 'node:http';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { fixtureDir, removeFixtureDir, writeCsv } from '../tests/e2e/fixtures.mjs';
import { stop } from '../tests/e2e/harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const rows = Number(process.argv[2] ?? 1000000);
const samples = Number(process.argv[3] ?? 10);
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
const columns = Array.from({ length: 10 }, (_, k) => `col_${k + 1}`);

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms  p95 ${at(0.95).toFixed(1)} ms  (${times.length} samples)`;
}

/** One HTTP request to the served program; resolves with { status, headers, body }. */
function request(base, method, target, { cookie, body } = {}) {
  return new Promise((resolve, reject) => {
    const headers = { Origin: base.origin };
    if (cookie) headers.Cookie = cookie;
    const req = http.request(new URL(target, base), { method, headers }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: text }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

/** The event stream: resolves `waitFor(name)` when an event of that name arrives. */
function events(base, cookie) {
  const waiting = [];
  const req = http.get(new URL('/shell/events', base), { headers: { Cookie: cookie } }, (res) => {
    res.setEncoding('utf8');
    let buffer = '';
    res.on('data', (chunk) => {
      buffer += chunk;
      for (const w of [...waiting]) {
        if (buffer.includes(w.name)) {
          waiting.splice(waiting.indexOf(w), 1);
          w.resolve();
        }
      }
      buffer = buffer.slice(-4096);
    });
  });
  return {
    waitFor: (name) => new Promise((resolve) => waiting.push({ name, resolve })),
    close: () => req.destroy(),
  };
}

/** Starts `binary --serve --no-browser` and resolves with the process and the address it printed. */
function startServed(binary, env, dir) {
  const server = spawn(binary, ['--serve', '--no-browser'], { cwd: dir, env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const address = out.match(/^(http:\/\/\S+\?token=[0-9a-f]+)\r?$/m)?.[1];
      if (address) resolve({ server, address });
    });
    server.on('exit', (code) => reject(new Error(`${binary} exited with ${code} before printing its address`)));
  });
}

async function measure(label, binary, env, file, dir) {
  console.log(`\n${label}  (load before: ${load()})`);
  const started = performance.now();
  const { server, address } = await startServed(binary, env, dir);
  try {
    console.log(`  start to address: ${(performance.now() - started).toFixed(0)} ms`);
    const base = new URL(address);
    const landing = await request(base, 'GET', address);
    const cookie = landing.headers['set-cookie'][0].split(';')[0];
    const stream = events(base, cookie);
    await new Promise((resolve) => setTimeout(resolve, 500)); // the stream is open before the import starts
    const opened = stream.waitFor('emit-open');
    const importStart = performance.now();
    const answer = await request(base, 'POST', '/ipc/invoke_open', { cookie, body: JSON.stringify({ file }) });
    if (answer.status !== 200) throw new Error(`invoke_open: ${answer.status} ${answer.body}`);
    const table = JSON.parse(answer.body);
    await opened;
    console.log(`  import of ${rows.toLocaleString('en')} x 10: ${((performance.now() - importStart) / 1000).toFixed(2)} s`);
    stream.close();
    const offsets = [0, Math.floor(rows / 2), rows - 1000];
    for (const offset of offsets) {
      const times = [];
      for (let k = 0; k < samples; k++) {
        const body = JSON.stringify({ table, columns, offset, limit: 1000, order: {}, filters: [] });
        const t = performance.now();
        const page = await request(base, 'POST', '/ipc/invoke_select', { cookie, body });
        const parsed = JSON.parse(page.body);
        if (page.status !== 200 || parsed.data.length !== 1000) throw new Error(`invoke_select: ${page.status} ${page.body.slice(0, 200)}`);
        times.push(performance.now() - t);
      }
      console.log(`  page of 1,000 rows at offset ${offset.toLocaleString('en')}: ${summary(times)}`);
    }
  } finally {
    await stop(server);
    console.log(`  (load after: ${load()})`);
  }
}

const dir = await fixtureDir();
try {
  console.log(`${cpus().length} cores; generating ${rows.toLocaleString('en')} x 10 rows`);
  const file = await writeCsv(dir, 'bench.csv', rows, 8);
  const linuxBinary = path.join(root, 'build/release/sheetlark');
  const windowsExe = path.join(root, 'build/windows/sheetlark.exe');
  const wrapper = path.join(root, 'tests/e2e/wine/sheetlark.sh');
  await measure('Linux build (reference)', linuxBinary, {}, file, dir);
  await measure('Windows build under Wine', wrapper, { SHEETLARK_WINDOWS_EXE: windowsExe }, 'Z:' + file.replaceAll('/', '\\'), dir);
  await measure('Linux build again (reference)', linuxBinary, {}, file, dir);
} finally {
  await removeFixtureDir(dir);
}
