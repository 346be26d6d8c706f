import { describe, expect, it } from 'vitest';
import type { QueryResult } from './consoleQuery';
import { consoleReducer, initialConsoleState, type ConsoleAction, type ConsoleState } from './consoleState';

const result = (name: string): QueryResult => ({ columns: [name], rows: [[name]], total: 1, kind: 'SELECT', changes: null });
const apply = (actions: ConsoleAction[], from: ConsoleState = initialConsoleState) => actions.reduce(consoleReducer, from);
const started: ConsoleAction = { type: 'runStarted' };
const succeeded = (name: string, elapsed = 5): ConsoleAction => ({ type: 'runSucceeded', result: result(name), elapsed });
const failed = (message: string, query = 'SELECT 1', offset: number | null = null): ConsoleAction => ({
  type: 'runFailed',
  message,
  query,
  offset,
});

describe('console state', () => {
  it('appends each answer as the newest result and makes its tab active', () => {
    const s = apply([started, succeeded('a', 12), { type: 'choose', tab: 'editor' }, started, succeeded('b', 7), started, succeeded('c', 3)]);
    expect(s.results.map((r) => r.columns[0])).toEqual(['a', 'b', 'c']);
    expect(s.active).toBe(2);
    expect(s.elapsed).toBe(3);
    expect(s.runsInFlight).toBe(0);
    expect(s.runsSent).toBe(3);
  });

  it('a failed run keeps the results and the elapsed time, shows its message in the editor tab until the next run', () => {
    const before = apply([started, succeeded('a', 12)]);
    const s = apply([started, failed('near "SELEC": syntax error')], before);
    expect(s.results).toBe(before.results);
    expect(s.elapsed).toBe(12);
    expect(s.active).toBe('editor');
    expect(s.failure).toMatchObject({ kind: 'failed', message: 'near "SELEC": syntax error', text: 'SQL の実行に失敗しました (near "SELEC": syntax error)' });
    expect(apply([{ type: 'edit', query: 'x' }], s).failure).not.toBeNull();
    expect(apply([started], s).failure).toBeNull();
  });

  it('stays running until every run on its way has answered, in any order', () => {
    let s = apply([started, started]);
    expect(s.runsInFlight).toBe(2);
    s = apply([succeeded('first')], s);
    expect(s.runsInFlight).toBe(1);
    s = apply([failed('no such table: x')], s);
    expect(s.runsInFlight).toBe(0);
    expect(s.results).toHaveLength(1);
  });

  it.each([
    ['a stopped run says so instead of the database message', true, 'interrupted', { kind: 'stopped' }],
    ['a run stopped from the main window says so too', false, 'interrupted', { kind: 'stopped' }],
    ['another failure while stopping keeps its message', true, 'no such table: x', { kind: 'failed', message: 'no such table: x' }],
  ] as const)('%s', (_name, askedHere, message, failure) => {
    const s = apply([started, ...(askedHere ? [{ type: 'stopRequested' } as const] : []), failed(message)]);
    expect(s.failure).toMatchObject(failure);
    expect(s.stopping).toBe(false);
  });

  it('a failure keeps the text that was run and where in it the fault lies', () => {
    const s = apply([started, failed('near "FRM": syntax error', 'SELECT *\nFRM t', 9)]);
    expect(s.failure).toEqual({
      kind: 'failed',
      message: 'near "FRM": syntax error',
      text: 'SQL の実行に失敗しました (near "FRM": syntax error)',
      place: { from: 9, to: 12, line: 2, column: 1 },
      query: 'SELECT *\nFRM t',
    });
  });

  it('a stop request lasts until the last run on its way has answered, and means nothing without runs', () => {
    let s = apply([started, started, { type: 'stopRequested' }, failed('interrupted')]);
    expect(s.stopping).toBe(true);
    s = apply([failed('interrupted')], s);
    expect(s.stopping).toBe(false);
    expect(apply([{ type: 'stopRequested' }]).stopping).toBe(false);
  });

  it('clearing removes every result and the elapsed time and shows the editor; choosing needs a tab that exists', () => {
    const s = apply([started, succeeded('a'), { type: 'clearResults' }]);
    expect([s.results, s.active, s.elapsed]).toEqual([[], 'editor', 0]);
    const two = apply([started, succeeded('a'), started, succeeded('b'), { type: 'choose', tab: 0 }]);
    expect(two.active).toBe(0);
    expect(apply([{ type: 'choose', tab: 2 }], two).active).toBe(0);
    expect(apply([{ type: 'choose', tab: 'editor' }], two).active).toBe('editor');
  });
});
