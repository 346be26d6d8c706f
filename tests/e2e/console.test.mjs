// End-to-end tests of the query console in the real program (WebKitWebDriver under Xvfb): its window opened
// from the sheet view, the list of tables named as the main window names the sheets, typing and running SQL,
// result tabs, what a changing statement did, failures with their place marked, the options, blank queries,
// the editor's search panel and command list, and stopping a query that runs too long, from the console and
// from the main window, while the sheet view waits for the database.
//
// The tests of this file run in order on one program with two sheets open; each starts from what the one
// before left (the console open, its results as they were).

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtureDir, removeFixtureDir } from './fixtures.mjs';
import { Harness, Keys, waitFor, xdotool } from './harness.mjs';

const button = (name) => `button[aria-label="${name}"]`;
const CONSOLE_BUTTON = button('任意のSQLを実行');
const RUN_BUTTON = '[data-testid=run-button]';
const EDITOR = '.cm-content';
const editorTab = { xpath: "//*[@id='sql-editor-tabs']//*[@role='tab'][contains(., 'SQLエディタ')]" };
const resultTab = (n) => ({ xpath: `//*[@id='sql-editor-tabs']//*[@role='tab'][contains(., '結果 #${n}')]` });
const menuItem = (label) => ({ xpath: `//*[contains(@class,'dropdown-item') and normalize-space(.)='${label}']` });
const optionsToggle = { xpath: "//button[normalize-space(.)='オプション']" };

// WebDriver's code for the F1 key.
const F1 = '\uE031';

// 10^9 steps of a recursive query: minutes of work unless it is stopped.
const LONG_QUERY = 'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000) SELECT count(*) FROM n';

let harness;
let dir;
let program;
let mainHandle;
let consoleHandle;
let version;
/** the sheet tables of people.csv and cities.csv */
const tables = {};

const inMain = () => program.switchToWindow(mainHandle);
const inConsole = () => program.switchToWindow(consoleHandle);

/** Waits until the console's state satisfies `predicate(console, screen)`. */
const waitForConsole = (predicate, what, timeoutMs) =>
  program.waitForScreen((s) => s.console !== null && predicate(s.console, s), what, timeoutMs);

/** The GTK title of the window that has the keyboard focus on the X display. */
const focusedWindowName = () => xdotool(harness.display, 'getwindowfocus', 'getwindowname').then((t) => t.trim());

/** Shows the editor tab and replaces the editor's text by typing `text`. */
async function typeQuery(text) {
  await program.clickAndWait(editorTab, (s) => s.console?.active === 'editor' && s.console.editor !== null, {
    what: 'the editor tab',
    repeatable: true,
  });
  const editor = await program.find(EDITOR);
  await editor.click();
  // Separate calls: WebKitWebDriver keeps the modifier down for the rest of a call even after NULL.
  await editor.type(Keys.CONTROL, 'a', Keys.NULL);
  await editor.type(text);
  return waitForConsole((c) => c.editor === text, `the editor to hold ${JSON.stringify(text)}`);
}

/** Whether result `n` is the active tab and its grid is drawn, with no run on its way. */
const showsResult = (n) => (c) => c.results === n && c.active === String(n - 1) && !c.running && c.result?.headers != null;

/** Whether result `n`, one without a grid (what a statement did), is the active tab, with no run on its way. */
const showsOutcome = (n) => (c) => c.results === n && c.active === String(n - 1) && !c.running && c.result !== null;

/** Runs the editor's text with the run button and waits for result `n` to be the active tab, drawn. */
function runWithButton(n, shows = showsResult) {
  return program.clickAndWait(RUN_BUTTON, (s) => s.console !== null && shows(n)(s.console), {
    what: `result #${n} from the run button`,
    timeoutMs: 30000,
  });
}

/**
 * What the console shows beyond the harness's screen: its table list (each table with its sheet's name and its
 * columns as [name, display name]), what the result on screen did, the place of a failure and the text marked
 * in the editor, the editor's search panel.
 */
const consoleLook = () =>
  program.execute(() => ({
    panelOpen: document.querySelector('[data-testid=table-panel]')?.dataset.open ?? null,
    tables: [...document.querySelectorAll('.table-panel [data-table]')].map((t) => ({
      table: t.dataset.table,
      sheet: t.dataset.sheet,
      columns: [...t.querySelectorAll('[data-column]')].map((c) => [c.dataset.column, c.dataset.label]),
    })),
    outcome: document.querySelector('.tab-pane.active [data-testid=outcome-text]')?.textContent ?? null,
    place: document.querySelector('[data-testid=run-failure-place]')?.textContent ?? null,
    marked: [...document.querySelectorAll('.cm-lintRange-error')].map((e) => e.textContent),
    search: document.querySelector('.cm-search')
      ? {
          fields: [...document.querySelectorAll('.cm-search input[placeholder]')].map((e) => e.placeholder),
          buttons: [...document.querySelectorAll('.cm-search button')].map((e) => e.getAttribute('aria-label') ?? e.textContent),
          labels: [...document.querySelectorAll('.cm-search label')].map((e) => e.textContent),
        }
      : null,
    commands: [...document.querySelectorAll('.command-list-dialog tr')].map((r) => r.textContent),
  }));

/** Waits until what the console shows satisfies `until`. */
const waitForLook = (until, what) => waitFor(consoleLook, { until, what });

/** Removes every result tab with the options menu's "結果をクリア". */
async function clearResults() {
  await program.clickAndWait(optionsToggle, (s) => s.menu.includes('結果をクリア'), { what: 'the options menu', repeatable: true });
  await program.clickAndWait(menuItem('結果をクリア'), (s) => s.console.results === 0, { what: 'the results cleared' });
}

/** One query through the console's command, from its page, as the tests' own look at the database. */
async function query(sql) {
  const answer = await program.pageFetch('/ipc/invoke_query_console', JSON.stringify({ query: sql }));
  assert.equal(answer.status, 200, answer.body);
  return JSON.parse(answer.body);
}

before(async () => {
  harness = await Harness.start();
  dir = await fixtureDir();
  const people = path.join(dir, 'people.csv');
  const cities = path.join(dir, 'cities.csv');
  await writeFile(people, 'p1,Alice,c2\np2,Bob,c1\np3,Carol,c2\n');
  await writeFile(cities, 'c1,Osaka\nc2,Tokyo\n');
  ({ program } = await harness.openAndSettle([people, cities]));
  mainHandle = await program.currentWindow();
  version = JSON.parse((await program.pageFetch('/shell/version', '{}')).body);
});
after(async () => {
  await harness?.stop();
  await removeFixtureDir(dir);
});

describe('the query console in the real program', () => {
  it('opens beside the main window with its title, and comes to the front again on a second click', async () => {
    await program.waitForSettled();
    await program.click(CONSOLE_BUTTON);
    const handles = await waitFor(async () => {
      const list = await program.windowHandles();
      return list.length === 2 ? list : undefined;
    }, { what: 'the console window' });
    consoleHandle = handles.find((h) => h !== mainHandle);
    const title = `Sheetlark v${version} - SQL Editor`;
    await waitFor(async () => (await xdotool(harness.display, 'search', '--name', `^${title}$`).catch(() => '')).trim() !== '', {
      what: `a window titled ${title}`,
    });

    await inConsole();
    let s = await waitForConsole((c) => c.editor === '' && c.hint, 'the console with an empty editor and its hint');
    assert.deepEqual(s.console.tabs, ['SQLエディタ']);
    assert.equal(s.console.runEnabled, false);
    assert.equal(s.console.elapsed, null);
    assert.equal(s.console.resultsBadge, null);
    assert.deepEqual(await program.execute('return [window.innerWidth, window.innerHeight]'), [800, 480]);

    // The main window takes the focus; the button brings the console back instead of opening a second one.
    await inMain();
    const mainWindow = (await xdotool(harness.display, 'search', '--name', `^Sheetlark v${version}$`)).trim().split('\n')[0];
    await xdotool(harness.display, 'windowfocus', '--sync', mainWindow);
    await waitFor(async () => (await focusedWindowName()) === `Sheetlark v${version}`, { what: 'the main window in front' });
    // A click the button did not take is made again: bringing the console to the front twice does no harm.
    await program.clickAndWait(CONSOLE_BUTTON, () => true, { what: 'a click on the console button' });
    await waitFor(
      async () => {
        if ((await focusedWindowName()) === title) return true;
        await program.clickAndWait(CONSOLE_BUTTON, () => true, { what: 'another click on the console button' });
        return false;
      },
      { what: 'the console window in front again', intervalMs: 1000 },
    );
    assert.equal((await program.windowHandles()).length, 2);

    // The tables the later tests write SQL for.
    await inConsole();
    for (const [name] of await query("SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE 'T%'")) {
      const [[first]] = await query(`SELECT col_1 FROM "${name}" ORDER BY id LIMIT 1`);
      tables[first === 'p1' ? 'people' : 'cities'] = name;
    }
    assert.ok(tables.people && tables.cities, JSON.stringify(tables));
  });

  it('lists the open sheets by their tab names; a rename in the main window follows; a click inserts a name', async () => {
    await inConsole();
    let look = await waitForLook(
      (l) => l.tables.map((t) => t.sheet).join() === 'people.csv,cities.csv',
      'both sheets listed by their tab names',
    );
    assert.deepEqual(look.tables.map((t) => t.table), [tables.people, tables.cities]);
    // No view has renamed a column yet: the display names are the headers' letters.
    assert.deepEqual(look.tables[0].columns, [['col_1', 'A'], ['col_2', 'B'], ['col_3', 'C']]);

    // In the main window, the people sheet gets a column name and a new table name.
    await inMain();
    await program.clickAndWait(button('高度な機能を使用する'), (s) => s.dialogs.includes('高度な設定'), { what: 'the table settings' });
    for (const [field, text] of [["//input[@aria-label='col_2の表示名']", 'Name'], ["//input[@id='table-settings-name']", 'People2024']]) {
      const input = await program.find({ xpath: `//div[contains(@class,'modal') and contains(@class,'show')]${field}` });
      await input.type(Keys.CONTROL, 'a', Keys.NULL);
      await input.type(Keys.BACKSPACE);
      await input.type(text);
    }
    await program.click({ xpath: "//div[contains(@class,'modal') and contains(@class,'show')]//button[normalize-space(.)='適用']" });
    await program.waitForScreen((s) => s.tabTables[0] === 'People2024' && s.dialogs.length === 0 && s.settled, 'the sheet renamed');
    tables.people = 'People2024';

    await inConsole();
    look = await waitForLook((l) => l.tables[0]?.table === 'People2024', 'the renamed table listed');
    assert.deepEqual(look.tables[0], { table: 'People2024', sheet: 'people.csv', columns: [['col_1', 'A'], ['col_2', 'Name'], ['col_3', 'C']] });

    // A click on a column's display name, then on a table, puts their SQL names at the cursor.
    await typeQuery('SELECT ');
    await program.click('.table-panel [data-column="col_2"] .table-panel-column-name');
    await waitForConsole((c) => c.editor === 'SELECT col_2', 'the column inserted');
    await (await program.find(EDITOR)).type(' FROM ');
    await program.click(`.table-panel [data-table="${tables.cities}"] .table-panel-table-name`);
    await waitForConsole((c) => c.editor === `SELECT col_2 FROM ${tables.cities}`, 'the table inserted at the cursor');
  });

  it('runs typed SQL by button, by Ctrl+Enter in the editor and on the window; the newest result is in front', async () => {
    await inConsole();
    let s = await typeQuery('SELECT 1 AS one, NULL AS none');
    assert.equal(s.console.runEnabled, true);
    assert.deepEqual(s.console.tabs, ['SQLエディタ編集中']);
    assert.equal(s.console.hint, false);

    s = await runWithButton(1);
    assert.deepEqual(s.console.tabs, ['SQLエディタ編集中', '結果 #11行']);
    assert.equal(s.console.resultsBadge, '1件の結果');
    assert.match(s.console.elapsed, /^\d+ms$/);
    assert.deepEqual(s.console.result.headers, ['one', 'none']);
    assert.deepEqual(s.firstRows, [['1', '']]);

    // Back in the editor the text is still there; Ctrl+Enter runs it once and inserts no line.
    await program.clickAndWait(editorTab, (s) => s.console.editor === 'SELECT 1 AS one, NULL AS none', {
      what: 'the editor with the query kept',
      repeatable: true,
    });
    await (await program.find(EDITOR)).type(Keys.CONTROL, Keys.ENTER, Keys.NULL);
    s = await waitForConsole(showsResult(2), 'result #2 from Ctrl+Enter in the editor');
    assert.equal(s.console.runsSent, 2);

    // A result tab is in front: Ctrl+Enter reaches the window and runs the kept text.
    await program.pressKeys(Keys.CONTROL, Keys.ENTER);
    s = await waitForConsole(showsResult(3), 'result #3 from Ctrl+Enter on the window');
    assert.equal(s.console.runsSent, 3);
    assert.deepEqual(s.console.tabs, ['SQLエディタ編集中', '結果 #11行', '結果 #21行', '結果 #31行']);
    assert.equal(s.console.resultsBadge, '3件の結果');

    s = await program.clickAndWait(editorTab, (s) => s.console.active === 'editor' && s.console.editor !== null, {
      what: 'the editor tab',
      repeatable: true,
    });
    assert.equal(s.console.editor, 'SELECT 1 AS one, NULL AS none');
  });

  it('shows a join of two sheets with its column names, sorted by a click on a header', async () => {
    await inConsole();
    await typeQuery(
      `SELECT p.col_2 AS name, c.col_2 AS city FROM "${tables.people}" AS p JOIN "${tables.cities}" AS c ON c.col_1 = p.col_3 ORDER BY p.col_1`,
    );
    let s = await runWithButton(4);
    assert.deepEqual(s.console.result.headers, ['name', 'city']);
    assert.deepEqual([s.console.result.rows, s.console.result.columns], [3, 2]);
    assert.deepEqual(s.firstRows, [['Alice', 'Tokyo'], ['Bob', 'Osaka'], ['Carol', 'Tokyo']]);
    assert.equal(s.console.result.sort, '');

    // The header of "city": the grid's row-number column is 100 px wide, each column 150 px, the header 36 px high.
    const canvas = await program.execute(() => {
      const r = document.querySelector('.result-view .sheet-grid canvas').getBoundingClientRect();
      return { x: r.x, y: r.y };
    });
    const header = { x: canvas.x + 100 + 150 + 75, y: canvas.y + 18 };
    await program.pointer([{ move: [header.x, header.y] }, { down: true }, { up: true }]);
    await waitForConsole((c) => c.result?.sort === '1:asc', 'the rows sorted by city');
    await waitForConsole((c, screen) => screen.firstRows[0][0] === 'Bob', 'Osaka first');
    await program.pointer([{ move: [header.x, header.y] }, { down: true }, { up: true }]);
    await waitForConsole((c, screen) => c.result?.sort === '1:desc' && screen.firstRows[2][0] === 'Bob', 'Osaka last');
  });

  it('an UPDATE says how many rows it changed; the sheet view shows the change on its next page load', async () => {
    await inMain();
    let s = await program.waitForSettled();
    assert.equal(s.firstCell, 'p1');

    await inConsole();
    await clearResults();
    await typeQuery(`UPDATE "${tables.people}" SET col_1 = 'changed' WHERE col_1 IN ('p1', 'p3')`);
    s = await runWithButton(1, showsOutcome);
    assert.deepEqual(s.console.tabs.at(-1), '結果 #12行変更');
    assert.equal((await waitForLook((l) => l.outcome !== null, 'the outcome shown')).outcome, '2 行を更新しました');
    // The statement after it changed nothing: SQLite's count is that statement's, not the one before.
    await typeQuery(`UPDATE "${tables.people}" SET col_1 = 'x' WHERE 0`);
    await runWithButton(2, showsOutcome);
    assert.equal((await waitForLook((l) => l.outcome !== null, 'the outcome shown')).outcome, '0 行に影響しました');

    await inMain();
    await program.clickAndWait(button('再度データを取得する'), (s) => s.firstCell === 'changed' && s.settled, {
      what: 'the page loaded again with the change',
    });
    // The later tests count the results from here.
    await inConsole();
    await clearResults();
  });

  it('a syntax error reads in Japanese, marks its place in the editor and adds no tab; the elapsed time stays', async () => {
    await inConsole();
    await typeQuery('SELECT 1');
    let s = await runWithButton(1);
    const { elapsed } = s.console;
    await typeQuery('SELEC 1');
    s = await program.clickAndWait(RUN_BUTTON, (s) => s.console.failure === 'failed' && !s.console.running, {
      what: 'the failure shown',
    });
    assert.equal(s.console.failureText, 'SQL の実行に失敗しました (near "SELEC": syntax error)');
    assert.equal(s.console.results, 1);
    assert.equal(s.console.active, 'editor');
    assert.equal(s.console.elapsed, elapsed);
    assert.equal(s.console.editor, 'SELEC 1');
    const look = await waitForLook((l) => l.marked.length > 0, 'the fault marked in the editor');
    assert.deepEqual([look.place, look.marked], ['1 行目 1 列目', ['SELEC']]);
  });

  it('クエリをコピー puts the query text on the clipboard', async () => {
    await inConsole();
    await program.clickAndWait(optionsToggle, (s) => s.menu.includes('クエリをコピー'), { what: 'the options menu', repeatable: true });
    await program.clickAndWait(menuItem('クエリをコピー'), (s) => s.menu.length === 0, { what: 'the menu closed' });
    // The clipboard is read through the main window, the one the shell's clipboard reading is granted to.
    await inMain();
    await waitFor(
      async () => {
        const answer = await program.pageFetch('/shell/read_clipboard', '{}');
        return answer.status === 200 && JSON.parse(answer.body) === 'SELEC 1';
      },
      { what: 'the query text on the clipboard' },
    );
  });

  it('結果をクリア removes every result tab and both badges and shows the editor', async () => {
    await inConsole();
    await typeQuery('SELECT 2');
    await runWithButton(2);
    await program.clickAndWait(resultTab(1), (s) => s.console.active === '0', { what: 'result #1 in front', repeatable: true });
    await program.clickAndWait(optionsToggle, (s) => s.menu.includes('結果をクリア'), { what: 'the options menu', repeatable: true });
    const s = await program.clickAndWait(menuItem('結果をクリア'), (s) => s.console.results === 0, { what: 'the results cleared' });
    assert.deepEqual(s.console.tabs, ['SQLエディタ編集中']);
    assert.equal(s.console.active, 'editor');
    assert.equal(s.console.elapsed, null);
    assert.equal(s.console.resultsBadge, null);
  });

  it('a blank query sends nothing, by button or key', async () => {
    await inConsole();
    let s = await typeQuery('   ');
    assert.equal(s.console.runEnabled, false);
    assert.equal(s.console.hint, true);
    const sent = s.console.runsSent;
    await (await program.find(EDITOR)).type(Keys.CONTROL, Keys.ENTER, Keys.NULL);
    await program.pressKeys(Keys.CONTROL, Keys.ENTER);
    // The next real run is the sign that the blank ones have passed: it is the only one sent.
    await typeQuery('SELECT 5');
    await (await program.find(EDITOR)).type(Keys.CONTROL, Keys.ENTER, Keys.NULL);
    s = await waitForConsole(showsResult(1), 'the result of the real run');
    assert.equal(s.console.runsSent, sent + 1);
  });

  it('stops a query that runs too long; the sheet view waits meanwhile and both work again', async () => {
    await inConsole();
    await typeQuery(LONG_QUERY);
    await program.waitForSettled('an idle console before the long run');
    await program.click(RUN_BUTTON);
    await waitForConsole((c, screen) => c.running && c.stopButton && screen.overlay, 'the long query running');

    // The sheet view's next page waits for the database: its overlay stays up.
    await inMain();
    await program.clickAndWait(button('再度データを取得する'), (s) => s.overlay && s.view.pageLoading, {
      what: 'a page load waiting for the database',
    });

    await inConsole();
    await program.click('[data-testid=stop-button]');
    let s = await waitForConsole((c) => !c.running && c.failure === 'stopped', 'the query stopped');
    assert.equal(s.console.failureText, 'クエリを停止しました');
    assert.equal(s.console.results, 1);

    await inMain();
    await program.waitForScreen((s) => s.settled && s.firstCell === 'changed', 'the page load done after the stop');

    await inConsole();
    await typeQuery('SELECT 42 AS answer');
    s = await runWithButton(2);
    assert.deepEqual(s.firstRows, [['42']]);
    assert.equal(s.console.failure, '');
  });

  it('a long query is stopped from the main window, whose overlay says the console holds the database', async () => {
    await inConsole();
    await typeQuery(LONG_QUERY);
    await program.waitForSettled('an idle console before the long run');
    const before = (await program.screen()).console.results;
    await program.click(RUN_BUTTON);
    await waitForConsole((c) => c.running && c.stopButton, 'the long query running');

    await inMain();
    await program.clickAndWait(button('再度データを取得する'), (s) => s.overlay && s.view.pageLoading, {
      what: 'a page load waiting for the database',
    });
    const wait = await waitFor(
      () => program.execute(() => document.querySelector('.loading-overlay [data-testid=console-query-wait]')?.textContent ?? null),
      { until: (t) => t !== null, what: "the overlay saying a console query holds the database" },
    );
    assert.match(wait, /SQL コンソールのクエリが実行中です/);
    await program.click('.loading-overlay [data-testid=console-stop-button]');
    await program.waitForScreen((s) => s.settled && s.firstCell === 'changed', 'the page load done after the stop');

    await inConsole();
    const s = await waitForConsole((c) => !c.running && c.failure === 'stopped', 'the query stopped');
    assert.equal(s.console.failureText, 'クエリを停止しました');
    assert.equal(s.console.results, before);
  });

  it('Ctrl+F opens the editor\'s search panel in Japanese, and F1 lists the editor\'s commands and keys', async () => {
    await inConsole();
    await typeQuery('SELECT 1 AS one');
    const editor = await program.find(EDITOR);
    await editor.type(Keys.CONTROL, 'f', Keys.NULL);
    const look = await waitForLook((l) => l.search !== null, 'the search panel');
    assert.deepEqual(look.search.fields, ['検索', '置換']);
    assert.deepEqual(look.search.buttons, ['次へ', '前へ', 'すべて選択', '置換', 'すべて置換', '閉じる']);
    assert.deepEqual(look.search.labels, ['大文字と小文字を区別', '正規表現', '単語単位']);
    await program.pressKeys(Keys.ESCAPE);
    await waitForLook((l) => l.search === null, 'the search panel closed');

    await (await program.find(EDITOR)).type(F1);
    const shown = await program.waitForScreen((s) => s.dialogs.includes('エディタのコマンドとキー'), 'the command list');
    assert.equal(shown.console.editor, 'SELECT 1 AS one');
    const { commands } = await waitForLook((l) => l.commands.length > 0, 'the commands listed');
    for (const line of ['Ctrl+Enterクエリを実行', 'F1コマンドとキーの一覧を表示', 'Ctrl+F検索と置換を開く', 'Ctrl+Z元に戻す']) {
      assert.ok(commands.includes(line), `${line} in ${JSON.stringify(commands)}`);
    }
    await program.pressKeys(Keys.ESCAPE);
    await program.waitForScreen((s) => s.dialogs.length === 0, 'the command list closed');
  });
});
