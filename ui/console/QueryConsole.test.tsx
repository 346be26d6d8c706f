import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SheetGridProps } from '../sheet/grid/SheetGrid';
import { SCHEMA_QUERY } from './completionSchema';
import { RESULT_ROW_LIMIT } from './consoleQuery';
import QueryConsole, { STOP_RETRY_MS } from './QueryConsole';
import type { SqlEditorProps } from './SqlEditor';

// The core: console runs wait until a test answers them; the schema query answers at once.
const fake = vi.hoisted(() => ({
  calls: [] as Array<[string, Record<string, unknown>]>,
  pending: [] as Array<{ resolve(v: unknown): void; reject(e: unknown): void }>,
  schema: [] as string[][],
  grids: [] as SheetGridProps[],
}));

vi.mock('../transport', () => ({
  invoke: (command: string, args: Record<string, unknown> = {}) => {
    fake.calls.push([command, args]);
    if (command === 'invoke_interrupt_query') return Promise.resolve(true);
    if (command === 'invoke_query_console' && args.query === SCHEMA_QUERY) return Promise.resolve(fake.schema);
    if (command === 'invoke_query_console') return new Promise((resolve, reject) => fake.pending.push({ resolve, reject }));
    return Promise.reject('unknown command');
  },
}));

// CodeMirror needs layout jsdom has not: a text field stands in, with the editor's own run key.
vi.mock('./SqlEditor', () => ({
  default: ({ value, onChange, onRun, schema }: SqlEditorProps) => (
    <textarea
      data-testid="editor"
      data-schema={JSON.stringify(schema)}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      onKeyDown={(e) => {
        if (e.ctrlKey && e.code === 'Enter') {
          e.preventDefault();
          e.stopPropagation();
          onRun();
        }
      }}
    />
  ),
}));

vi.mock('../sheet/grid/SheetGrid', () => ({
  default: (props: SheetGridProps) => {
    fake.grids.push(props);
    return <div data-testid="grid">{props.headers.join(',')}</div>;
  },
}));

const runs = () => fake.calls.filter(([c, a]) => c === 'invoke_query_console' && a.query !== SCHEMA_QUERY).map(([, a]) => a);
const interrupts = () => fake.calls.filter(([c]) => c === 'invoke_interrupt_query').length;
const consoleRoot = () => document.querySelector('.query-console') as HTMLElement;
const runButton = () => screen.getByTestId('run-button') as HTMLButtonElement;
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));
const editor = async () => {
  await settle();
  return screen.getByTestId('editor') as HTMLTextAreaElement;
};
const type = async (text: string) => fireEvent.change(await editor(), { target: { value: text } });
const ctrlEnter = (target: EventTarget = window) =>
  act(() => void target.dispatchEvent(new KeyboardEvent('keydown', { code: 'Enter', ctrlKey: true, bubbles: true, cancelable: true })));
const answer = (value: unknown) => act(async () => fake.pending.shift()!.resolve(value));
const fail = (message: string) => act(async () => fake.pending.shift()!.reject(message));
const tabTitles = () => screen.queryAllByRole('tab').map((t) => t.textContent);

beforeEach(() => {
  vi.useFakeTimers();
  fake.calls = [];
  fake.pending = [];
  fake.schema = [['Tsheet', 'col_1'], ['Tsheet', 'col_1_real']];
  fake.grids = [];
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the query console', () => {
  it('sends nothing for a blank query, by button or key; the run button is disabled meanwhile', async () => {
    render(<QueryConsole />);
    await type('  \n  ');
    expect(runButton().disabled).toBe(true);
    await ctrlEnter();
    await ctrlEnter(await editor());
    expect(runs()).toEqual([]);
    expect(screen.getByText('SQLクエリを入力してください')).toBeTruthy();
  });

  it('runs the whole text once per Ctrl+Enter, from the editor or the window, and from the button', async () => {
    render(<QueryConsole />);
    await type('SELECT 1 AS n;\n');
    expect(screen.getByText('編集中')).toBeTruthy();
    await ctrlEnter(await editor());
    expect(runs()).toEqual([{ query: 'SELECT 1 AS n;\n', columns: true, limit: RESULT_ROW_LIMIT }]);
    expect(runButton().disabled).toBe(true);
    expect(screen.getByTestId('stop-button')).toBeTruthy();
    await answer({ rows: [['n'], ['1']], total: 1 });
    expect(tabTitles()).toEqual(['SQLエディタ編集中', '結果 #11行']);
    expect(consoleRoot().dataset.active).toBe('0');
    expect(fake.grids.at(-1)!.headers).toEqual(['n']);
    expect(screen.getByTestId('results-badge').textContent).toBe('1件の結果');

    await ctrlEnter();
    await answer({ rows: [['n']], total: 0 });
    fireEvent.click(runButton());
    await answer({ rows: [[]], total: 0 });
    expect(runs()).toHaveLength(3);
    expect(tabTitles().slice(1)).toEqual(['結果 #11行', '結果 #20行', '結果 #30行']);
    expect(consoleRoot().dataset.active).toBe('2');
    expect(screen.getByTestId('results-badge').textContent).toBe('3件の結果');
    expect(screen.getByText('0列')).toBeTruthy();
  });

  it('a failure shows its message in the editor tab and keeps the tabs and the elapsed time', async () => {
    render(<QueryConsole />);
    await type('SELECT 1');
    fireEvent.click(runButton());
    await answer({ rows: [['1'], ['1']], total: 1 });
    const elapsed = screen.queryByTestId('elapsed-badge')?.textContent;
    await type('SELEC 1');
    await act(async () => void fireEvent.click(runButton()));
    await fail('near "SELEC": syntax error');
    expect(tabTitles()).toHaveLength(2);
    expect(consoleRoot().dataset.active).toBe('editor');
    expect(screen.getByTestId('run-failure').textContent).toBe('near "SELEC": syntax error');
    expect(screen.queryByTestId('elapsed-badge')?.textContent).toBe(elapsed);
    expect((await editor()).value).toBe('SELEC 1');
  });

  it('says when only the first rows of a result came', async () => {
    render(<QueryConsole />);
    await type('SELECT * FROM big');
    fireEvent.click(runButton());
    await answer({ rows: [['a'], ['1'], ['2']], total: 1234567 });
    expect(screen.getByTestId('cut-notice').textContent).toBe('全 1,234,567 行のうち先頭の 2 行を表示しています');
    expect(tabTitles()[1]).toBe('結果 #11,234,567行');
  });

  it('stopping asks the core again until every run has answered, then stops asking', async () => {
    render(<QueryConsole />);
    await type('WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n');
    fireEvent.click(runButton());
    await ctrlEnter();
    fireEvent.click(screen.getByTestId('stop-button'));
    await settle();
    expect(interrupts()).toBe(1);
    expect((screen.getByTestId('stop-button') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => void (await vi.advanceTimersByTimeAsync(STOP_RETRY_MS * 3)));
    expect(interrupts()).toBe(4);
    await fail('interrupted');
    await act(async () => void (await vi.advanceTimersByTimeAsync(STOP_RETRY_MS)));
    expect(interrupts()).toBe(5);
    await fail('interrupted');
    const asked = interrupts();
    await act(async () => void (await vi.advanceTimersByTimeAsync(STOP_RETRY_MS * 5)));
    expect(interrupts()).toBe(asked);
    expect(screen.queryByTestId('stop-button')).toBeNull();
    expect(screen.getByTestId('run-failure').textContent).toBe('クエリを停止しました');
    expect(tabTitles()).toHaveLength(1);
  });

  it('copies the query text, clears the results, and reads the completion names again on focus', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<QueryConsole />);
    expect(JSON.parse((await editor()).dataset.schema!)).toEqual({ Tsheet: ['col_1'] });
    await type('SELECT 2');
    fireEvent.click(runButton());
    await answer({ rows: [['2'], ['2']], total: 1 });
    fireEvent.click(screen.getByText('オプション'));
    fireEvent.click(screen.getByText('クエリをコピー'));
    expect(writeText).toHaveBeenCalledWith('SELECT 2');
    fireEvent.click(screen.getByText('オプション'));
    fireEvent.click(screen.getByText('結果をクリア'));
    expect(tabTitles()).toEqual(['SQLエディタ編集中']);
    expect(screen.queryByTestId('elapsed-badge')).toBeNull();
    expect(screen.queryByTestId('results-badge')).toBeNull();

    fake.schema = [['Tother', 'col_1']];
    await act(async () => void window.dispatchEvent(new Event('focus')));
    expect(JSON.parse((await editor()).dataset.schema!)).toEqual({ Tother: ['col_1'] });
  });
});
