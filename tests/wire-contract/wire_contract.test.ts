// What the UI sends is what the core accepts: every command, with arguments built as the UI builds them
// (typed by the command map in ui/transport.ts), goes to the real core's command tool, and none may be refused
// for its arguments. A key the core does not know, a wrong type or a missing key fails here.
import { describe, expect, it } from 'vitest';
import { call, run, type Call } from './commandTool';
import type { ColumnState } from '../../ui/sheet/columnState';
import { selectArgs } from '../../ui/sheet/pageQuery';
import { exportArgs, exportResult, INITIAL_EXPORT_CHOICES } from '../../ui/sheet/exportChoices';
import { COLUMN_LIMITS, RECORD_LIMITS } from '../../ui/workspace/newSheet';
import { consoleArgs, readAnswer } from '../../ui/console/consoleQuery';
import type { Events, QueryConsoleRows } from '../../ui/transport';

const columns: ColumnState[] = [
  { origin: 'col_1', name: 'A', index: 0, shown: true, width: 150, sorting: { sortOrder: 'desc', sortType: 'string' } },
  {
    origin: 'col_2',
    name: 'B',
    index: 1,
    shown: true,
    width: 150,
    filters: [
      { operator: '>', value: '1', compareType: 'real' },
      { operator: 'LIKE', value: "it's 50%" },
      { operator: '<', value: 'z', compareType: 'string' },
    ],
  },
  { origin: 'col_3', name: 'C', index: 2, shown: false, width: 150, filters: [{ operator: '<>', value: 'q' }] },
];

describe('the core accepts what the UI sends', () => {
  it('answers every command without refusing its arguments', async () => {
    const calls: Call[] = [
      call('invoke_init', {}),
      call('invoke_info', { table: 'Tcontract' }),
      call('invoke_select', selectArgs('Tcontract', columns, 0, 1000)),
      call('invoke_select', selectArgs('Tcontract', columns.map((c) => ({ ...c, sorting: { sortOrder: 'asc', sortType: 'date' } })), 1000, 0)),
      call('invoke_select', selectArgs('Tcontract', columns, 0, 100, "50% off_ it's")),
      call('invoke_selection_stats', selectArgs('Tcontract', columns, 10, 20000, 'x')),
      call('invoke_select', { ...selectArgs('Tcontract', columns, 0, 100, 'x'), countLater: true }),
      call('invoke_count', { table: 'Tcontract', columns: ['col_1', 'col_2'], filters: selectArgs('Tcontract', columns, 0, 1).filters, search: 'x' }),
      call('invoke_cancel_count', { count: 1 }),
      call('invoke_update', { table: 'Tcontract', list: ["UPDATE \"Tcontract\" SET col_1 = 'x' WHERE id = 1"] }),
      call('invoke_query_console', { query: 'SELECT col_1 FROM "Tcontract"' }),
      call('invoke_query_console', consoleArgs('SELECT col_1 FROM "Tcontract"')),
      call('invoke_interrupt_query', {}),
      call('invoke_create_sheet', { column: COLUMN_LIMITS.max, record: RECORD_LIMITS.max }),
      call('invoke_open', { file: '/nonexistent/folder/file.csv' }),
      call('invoke_export', {
        filename: '/nonexistent/folder/out.csv',
        table: 'Tcontract',
        columns: ['col_1', 'col_2'],
        limit: 1000,
        offset: 0,
        encoding: 'Shift-JIS',
        lineEnding: '\\r\\n',
        quoteAll: true,
        bom: false,
        all: false,
        escapeNewline: true,
      }),
      call('invoke_export', {
        ...selectArgs('Tcontract', columns, 1000, 1000),
        filename: '/nonexistent/folder/page.csv',
        search: 'x',
      }),
      // What the export dialog sends: the page on screen under a sort, and every row.
      call(
        'invoke_export',
        exportArgs(
          selectArgs('Tcontract', columns.map((c) => ({ ...c, sorting: { sortOrder: 'desc', sortType: 'real' } })), 1000, 1000),
          exportResult({ ...INITIAL_EXPORT_CHOICES, encoding: 'EUC-JP', lineEnding: '\\n', all: false }),
          '/nonexistent/folder/dialog-page.csv',
        ),
      ),
      call('invoke_export', exportArgs(selectArgs('Tcontract', columns, 0, 0), exportResult(INITIAL_EXPORT_CHOICES), '/nonexistent/folder/all.csv')),
      call('invoke_to_memory_base', {}),
      call('invoke_table_name_change', { old: 'Tcontract', new: '売上 "2024"' }),
      call('invoke_remove', { table: '売上 "2024"' }),
    ];
    const replies = await run(calls);
    expect(replies).toHaveLength(calls.length);
    replies.forEach((reply, i) => {
      expect.soft(reply.badArguments, `${calls[i].command}: ${JSON.stringify(reply.json)}`).toBe(false);
      expect.soft(reply.status, `${calls[i].command}: ${JSON.stringify(reply.json)}`).toBe('ok');
    });
  });

  it('the console reads the column names and the rows of what the core answers', async () => {
    const [reply] = await run([call('invoke_query_console', consoleArgs('SELECT col_1 AS "名前", col_2 FROM "Tcontract" ORDER BY id'))]);
    expect(reply.status).toBe('ok');
    expect(readAnswer(reply.json as QueryConsoleRows)).toEqual({
      columns: ['名前', 'col_2'],
      rows: [
        ['a', '1'],
        ['b', '2'],
        ['c', '3'],
      ],
      total: 3,
      kind: 'SELECT',
      changes: null,
    });
  });

  it('the console learns what a statement did and where a failure lies; every window hears while it holds the database', async () => {
    const [update, failed] = await run([
      call('invoke_query_console', consoleArgs('UPDATE "Tcontract" SET col_1 = \'z\' WHERE id < 3')),
      call('invoke_query_console', consoleArgs('SELECT *\nFRM "Tcontract"')),
    ]);
    expect(readAnswer(update.json as QueryConsoleRows)).toMatchObject({ columns: [], rows: [], kind: 'UPDATE', changes: 2 });
    // The event as the UI declares it: its name and its payload's type.
    const holding: { name: keyof Events; payload: Events['emit-query'] }[] = [
      { name: 'emit-query', payload: true },
      { name: 'emit-query', payload: false },
    ];
    expect(update.events).toEqual(holding);
    // What the transport reads as a failure placed in the text (a SqlFailure).
    expect(failed.status).toBe('failed');
    expect(failed.json).toEqual({ message: 'near "FRM": syntax error', offset: 9 });
  });

  it('refuses a key the core does not know in place of one it needs', async () => {
    const [reply] = await run([{ command: 'invoke_update', args: { table: 'Tcontract', sqls: [] } }]);
    expect(reply.badArguments).toBe(true);
  });
});
