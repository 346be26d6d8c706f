// Commands and shell operations called from the page over the program scheme.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { projectVersion } from '../../scripts/project_version.mjs';
import { Harness } from './harness.mjs';

// WebKitWebDriver runs one session at a time: each group starts its own
// program and ends it.
let harness;
before(async () => {
  harness = await Harness.start();
});
after(() => harness?.stop());

describe('command bridge and shell operations', () => {
  let program;

  before(async () => {
    program = await harness.launch();
    await program.waitForPage();
  });
  after(() => program?.end());

  it('answers commands with 200, 400 and the error text, or 404', async () => {
    // Written as text: JSON.stringify would turn 10.0 into 10.
    const selectBody = '{"table":"Tabcdefgh","columns":["col_1"],"offset":10.0,"limit":100,"order":{},"filters":[]}';
    const cases = [
      { route: '/ipc/invoke_init', body: '{}', status: 400, text: '引数にファイルパスを指定してください' },
      { route: '/ipc/nope', body: '{}', status: 404 },
      { route: '/ipc/invoke_select', body: selectBody, status: 400, text: /offset/ },
    ];
    for (const { route, body, status, text } of cases) {
      const answer = await program.pageFetch(route, body);
      assert.equal(answer.status, status, route);
      assert.equal(answer.type, 'application/json', route);
      const error = JSON.parse(answer.body);
      assert.equal(typeof error, 'string', route);
      if (typeof text === 'string') assert.equal(error, text);
      else if (text) assert.match(error, text);
    }
  });

  it('answers shell operations for the main window', async () => {
    const op = async (name, args = {}) => {
      const answer = await program.pageFetch('/shell/' + name, JSON.stringify(args));
      return { status: answer.status, value: answer.body === '' ? undefined : JSON.parse(answer.body) };
    };
    assert.deepEqual(await op('version'), { status: 200, value: projectVersion() });
    assert.deepEqual(await op('list_windows'), { status: 200, value: [{ label: 'main' }] });
    const documents = await op('documents_dir');
    assert.equal(documents.status, 200);
    assert.match(documents.value, /^\//);
    // A fresh X server has nothing on its clipboard.
    assert.equal((await op('read_clipboard')).status, 400);
    assert.equal((await op('focus_window', { label: 'nope' })).status, 400);
    assert.equal((await op('no_such_operation')).status, 404);
    assert.deepEqual(await op('set_title', { title: 'タイトル "quoted"' }), { status: 200, value: null });
  });

  it('reads back text the page put on the clipboard', async () => {
    const text = 'コピー\t"1,2"\n3';
    const copied = await program.execute(
      `const area = document.createElement('textarea');
       area.value = arguments[0];
       document.body.appendChild(area);
       area.select();
       const done = document.execCommand('copy');
       area.remove();
       return done;`,
      [text],
    );
    assert.equal(copied, true);
    const answer = await program.pageFetch('/shell/read_clipboard', '{}');
    assert.deepEqual([answer.status, JSON.parse(answer.body)], [200, text]);
  });

});

describe('command-line files', () => {
  const cases = [
    { what: 'are handed to the page in order', args: ['/tmp/a b.csv', '/tmp/データ.csv'], files: ['/tmp/a b.csv', '/tmp/データ.csv'] },
    { what: 'may be named like switches after --', args: ['--', '--help', '--version', '--'], files: ['--help', '--version', '--'] },
  ];
  for (const { what, args, files } of cases) {
    it(what, async () => {
      const program = await harness.launch(args);
      try {
        await program.waitForPage();
        const answer = await program.pageFetch('/ipc/invoke_init', '{}');
        assert.equal(answer.status, 200);
        assert.deepEqual(JSON.parse(answer.body), files);
      } finally {
        await program.end();
      }
    });
  }
});
