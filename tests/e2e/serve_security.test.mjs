// The doors of `sheetlark --serve`, request by request over plain HTTP (no browser): a request without the
// secret or with a wrong one, one that names another host (DNS rebinding), a change sent from a foreign page,
// an oversized body, a path that climbs out of the UI's resources, a request that is no HTTP at all. Each is
// refused with its status, no answer carries a CORS header, and the database is unchanged afterwards.

import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { projectVersion } from '../../scripts/project_version.mjs';
import { fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { stop } from './harness.mjs';
import { startServer } from './served_program.mjs';

let dir;
let served;
let port;
let secret;
let table;

/** Sends `text` as it stands and resolves with the answer's status, headers and body (read until the socket closes or the body is complete). */
function rawRequest(text) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1');
    let data = Buffer.alloc(0);
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error(`no answer within 10 s to ${JSON.stringify(text.slice(0, 80))}`));
    }, 10000);
    const finish = () => {
      clearTimeout(timer);
      const raw = data.toString('latin1');
      const end = raw.indexOf('\r\n\r\n');
      if (end < 0) return reject(new Error(`no answer to ${JSON.stringify(text.slice(0, 80))}: ${JSON.stringify(raw)}`));
      const [statusLine, ...lines] = raw.slice(0, end).split('\r\n');
      const headers = Object.fromEntries(lines.map((l) => [l.slice(0, l.indexOf(':')).toLowerCase(), l.slice(l.indexOf(':') + 1).trim()]));
      socket.destroy();
      resolve({ status: Number(statusLine.split(' ')[1]), headers, body: Buffer.from(raw.slice(end + 4), 'latin1').toString('utf8') });
    };
    socket.on('data', (chunk) => {
      data = Buffer.concat([data, chunk]);
      const raw = data.toString('latin1');
      const end = raw.indexOf('\r\n\r\n');
      const length = /\r\ncontent-length: *(\d+)/i.exec(raw.slice(0, end))?.[1];
      if (end >= 0 && length !== undefined && data.length >= end + 4 + Number(length)) finish();
    });
    socket.on('end', finish);
    socket.on('error', (error) => (data.length > 0 ? finish() : reject(error)));
    socket.write(text);
  });
}

const host = () => `127.0.0.1:${port}`;
const origin = () => `http://${host()}`;
const cookie = () => `sheetlark-${port}=${secret}`;

/** A request with the given head lines (each "Name: value", null to leave the usual one out) and body. */
function request(method, target, { hostHeader = host(), originHeader = origin(), cookieHeader = cookie(), extra = [], body = '' } = {}) {
  const lines = [`${method} ${target} HTTP/1.1`];
  if (hostHeader !== null) lines.push(`Host: ${hostHeader}`);
  if (originHeader !== null && method === 'POST') lines.push(`Origin: ${originHeader}`);
  if (cookieHeader !== null) lines.push(`Cookie: ${cookieHeader}`);
  if (method === 'POST' && !extra.some((l) => /^(content-length|transfer-encoding):/i.test(l))) lines.push(`Content-Length: ${Buffer.byteLength(body)}`);
  lines.push(...extra, 'Connection: close');
  return rawRequest(lines.join('\r\n') + '\r\n\r\n' + body);
}

const query = async (sql) => {
  const answer = await request('POST', '/ipc/invoke_query_console', { body: JSON.stringify({ query: sql }) });
  assert.equal(answer.status, 200, answer.body);
  return JSON.parse(answer.body);
};
const databaseState = async () => ({
  tables: await query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
  rows: await query(`SELECT count(*), group_concat(col_1, '|') FROM "${table}"`),
});

before(async () => {
  dir = await fixtureDir();
  const file = await writeCsv(dir, 'guarded.csv', 5);
  served = await startServer([], { dir });
  ({ port } = new URL(served.address));
  port = Number(port);
  secret = new URL(served.address).searchParams.get('token');
  const init = await request('POST', '/ipc/invoke_open', { body: JSON.stringify({ file }) });
  assert.equal(init.status, 200, init.body);
  table = JSON.parse(init.body);
  // The sheet is complete once a query sees all its rows.
  for (let tries = 0; (await query(`SELECT count(*) FROM sqlite_master WHERE name = '${table}'`))[0][0] !== '1'; tries++) {
    assert.ok(tries < 200, 'the sheet was never created');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
});
after(async () => {
  await stop(served?.server);
  await removeFixtureDir(dir);
});

describe('sheetlark --serve refuses whoever is not its user', () => {
  it('refuses each request with its status and leaves the database as it was', async () => {
    const before = await databaseState();
    const drop = JSON.stringify({ query: `DROP TABLE "${table}"` });
    const wrongSecret = `sheetlark-${port}=${secret.replace(/.$/, (c) => (c === '0' ? '1' : '0'))}`;
    const cases = [
      ['no secret', request('POST', '/ipc/invoke_query_console', { cookieHeader: null, body: drop }), 401],
      ['a wrong secret', request('POST', '/ipc/invoke_query_console', { cookieHeader: wrongSecret, body: drop }), 401],
      ['the secret of another port', request('POST', '/ipc/invoke_query_console', { cookieHeader: `sheetlark-1=${secret}`, body: drop }), 401],
      ['the secret in the address of a change', request('POST', `/ipc/invoke_query_console?token=${secret}`, { cookieHeader: null, body: drop }), 401],
      ['a page without the secret', request('GET', '/', { cookieHeader: null }), 401],
      ['a wrong secret in the first address', request('GET', '/?token=0123', { cookieHeader: null }), 401],
      ['a Host that is a DNS name (rebinding)', request('POST', '/ipc/invoke_query_console', { hostHeader: `attacker.example:${port}`, body: drop }), 421],
      ['a Host with another port', request('POST', '/ipc/invoke_query_console', { hostHeader: `127.0.0.1:${port + 1}`, body: drop }), 421],
      ['no Host', request('GET', '/', { hostHeader: null }), 421],
      ['a change from a foreign page', request('POST', '/ipc/invoke_query_console', { originHeader: 'http://attacker.example', body: drop }), 403],
      ['a change without Origin', request('POST', '/ipc/invoke_query_console', { originHeader: null, body: drop }), 403],
      ['an upload from a foreign page', request('POST', '/shell/upload?name=x.csv', { originHeader: 'null', body: 'a,b\n' }), 403],
      ['a body beyond the bound', request('POST', '/ipc/invoke_update', { extra: ['Content-Length: 600000000'] }), 413],
      ['a command by GET', request('GET', '/ipc/invoke_query_console'), 405],
      ['another method', request('DELETE', `/ipc/invoke_remove`), 405],
      ['a path out of the resources', request('GET', '/../../../etc/passwd'), 404],
      ['an escaped path out of the resources', request('GET', '/assets/%2e%2e/%2e%2e/etc/passwd'), 404],
      ['a download of a file no export wrote', request('GET', '/shell/download?path=%2Fetc%2Fpasswd'), 403],
      ['a request that is no HTTP', rawRequest('HELLO THERE\r\n\r\n'), 400],
      ['an upload without a length', request('POST', '/shell/upload?name=x.csv', { extra: ['Transfer-Encoding: chunked'], body: '0\r\n\r\n' }), 411],
    ];
    for (const [what, pending, status] of cases) {
      const answer = await pending;
      assert.equal(answer.status, status, `${what}: ${answer.status} ${answer.body}`);
      assert.ok(
        !Object.keys(answer.headers).some((name) => name.startsWith('access-control-')),
        `${what}: a CORS header in ${JSON.stringify(answer.headers)}`,
      );
    }
    assert.deepEqual(await databaseState(), before);
  });

  it('lets the user in: the first address sets the cookie and leaves the address, the cookie opens every door', async () => {
    const landing = await request('GET', `/?token=${secret}`, { cookieHeader: null });
    assert.equal(landing.status, 303);
    assert.equal(landing.headers.location, '/');
    assert.equal(landing.headers['set-cookie'], `${cookie()}; Path=/; HttpOnly; SameSite=Strict`);
    const page = await request('GET', '/editor/sql');
    assert.equal(page.status, 200);
    assert.match(page.body, /<meta name="sheetlark-shell" content="browser" \/>/);
    const version = await request('POST', '/shell/version', { body: '{}' });
    assert.deepEqual([version.status, JSON.parse(version.body)], [200, projectVersion()]);
    // The command contract as in the window: 400 with the error text, 404 for a name that is no command.
    const failed = await request('POST', '/ipc/invoke_select', { body: '{"table":"T","columns":[],"offset":10.0,"limit":1,"order":{},"filters":[]}' });
    assert.equal(failed.status, 400);
    assert.match(JSON.parse(failed.body), /offset/);
    const unknown = await request('POST', '/ipc/invoke_nothing', { body: '{}' });
    assert.equal(unknown.status, 404);
    assert.deepEqual(await query('SELECT 1'), [['1']]);
  });
});
