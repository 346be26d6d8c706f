import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { activate, updateList, type FileEntry, type OpenSheets } from './fileList';
import SheetWorkspace from './SheetWorkspace';

const fake = vi.hoisted(() => ({
  calls: [] as Array<[string, unknown]>,
  answers: {} as Record<string, (args: Record<string, unknown>) => Promise<unknown>>,
}));

vi.mock('../transport', () => ({
  invoke: (command: string, args: Record<string, unknown>) => {
    fake.calls.push([command, args]);
    return fake.answers[command]?.(args) ?? Promise.reject('unknown command');
  },
  listen: () => () => {},
}));
vi.mock('../sheet/SheetView', () => ({
  default: ({ entry }: { entry: FileEntry }) => <div data-testid="sheet-view">{entry.table}</div>,
}));

const entry = (table: string, name = table + '.csv', status: FileEntry['status'] = 'loaded'): FileEntry => ({
  table,
  name,
  path: '/d/' + name,
  status,
});

/** Holds the list the way the workspace root does, so closing and creating go through the real rules. */
function Harness({ initial }: { initial: OpenSheets }) {
  const [sheets, setSheets] = useState(initial);
  if (sheets.files.length === 0) return <div data-testid="welcome" />;
  return (
    <SheetWorkspace
      files={sheets.files}
      active={sheets.active!}
      updateFiles={(change) => setSheets((latest) => updateList(latest, change))}
      setActive={(table) => setSheets((latest) => activate(latest, table))}
      onOpenFiles={() => fake.calls.push(['open files', null])}
    />
  );
}

const tabs = () => screen.getAllByRole('tab');
const tabNames = () => tabs().map((t) => t.getAttribute('aria-label'));
const onScreen = () => screen.queryByTestId('sheet-view')?.textContent ?? null;
const closeTab = async (name: string) => {
  await act(async () => fireEvent.click(screen.getByRole('button', { name: name + ' を閉じる' })));
};

beforeEach(() => {
  fake.calls = [];
  fake.answers = {
    invoke_remove: () => Promise.resolve(null),
    invoke_create_sheet: () => Promise.resolve('Tnew'),
  };
});
afterEach(cleanup);

describe('tabs', () => {
  const three = { files: [entry('T1'), entry('T2'), entry('T3')], active: 'T2' };

  it('shows one tab per sheet in list order with the full name, the view of the active sheet only', () => {
    render(<Harness initial={{ files: [entry('T1', 'a-rather-long-file-name.csv'), entry('T2')], active: 'T1' }} />);
    expect(tabNames()).toEqual(['a-rather-long-file-name.csv', 'T2.csv']);
    expect(tabs()[0].textContent).toBe('a-rather-....csv');
    expect(onScreen()).toBe('T1');
    fireEvent.click(tabs()[1]);
    expect(onScreen()).toBe('T2');
    expect(tabs()[1].getAttribute('aria-selected')).toBe('true');
  });

  it.each([
    // closed, left on screen
    ['T1.csv', ['T2.csv', 'T3.csv'], 'T2'], // not active: the active sheet stays
    ['T2.csv', ['T1.csv', 'T3.csv'], 'T1'], // active: the first remaining sheet
  ])('closing %s', async (name, left, shown) => {
    render(<Harness initial={three} />);
    await closeTab(name);
    expect(fake.calls).toContainEqual(['invoke_remove', { table: name.replace('.csv', '') }]);
    expect(tabNames()).toEqual(left);
    expect(onScreen()).toBe(shown);
  });

  it('closing the last sheet leaves the workspace; a failed removal keeps the tab', async () => {
    render(<Harness initial={{ files: [entry('T1'), entry('T2')], active: 'T1' }} />);
    fake.answers.invoke_remove = () => Promise.reject('no such table');
    await closeTab('T2.csv');
    expect(tabNames()).toEqual(['T1.csv', 'T2.csv']);
    expect(onScreen()).toBe('T1'); // the close mark did not make T2 active either
    fake.answers.invoke_remove = () => Promise.resolve(null);
    await closeTab('T2.csv');
    await closeTab('T1.csv');
    expect(screen.getByTestId('welcome')).toBeTruthy();
  });

  it('shows a spinner on loading tabs only; the wheel scrolls the strip sideways', () => {
    render(<Harness initial={{ files: [entry('T1', 'a.csv', 'loading'), entry('T2')], active: 'T1' }} />);
    expect(tabs().map((t) => t.querySelector('.sheet-spinner') !== null)).toEqual([true, false]);
    const strip = screen.getByRole('tablist');
    strip.scrollLeft = 10;
    const wheel = new WheelEvent('wheel', { deltaY: 30, bubbles: true, cancelable: true });
    strip.dispatchEvent(wheel);
    expect(wheel.defaultPrevented).toBe(true);
    expect(strip.scrollLeft).toBe(70);
  });

  it('the switcher lists every sheet by full name, marks the active one and switches', async () => {
    render(<Harness initial={three} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'シート切り替え' })));
    const items = document.querySelectorAll('.sheet-switcher-menu .dropdown-item');
    expect([...items].map((i) => i.textContent)).toEqual(['T1.csv', 'T2.csv', 'T3.csv']);
    expect([...items].map((i) => i.classList.contains('active'))).toEqual([false, true, false]);
    expect(items[1].querySelector('.bi-check')).not.toBeNull();
    await act(async () => fireEvent.click(items[2]));
    expect(onScreen()).toBe('T3');
  });
});

describe('new sheet', () => {
  const openDialog = async () => {
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '新しいシートを追加' })));
    return screen.getByRole('dialog');
  };
  const field = (dialog: HTMLElement, label: string) => within(dialog).getByLabelText(label) as HTMLInputElement;

  it('creates a sheet of the chosen size beside the active one, named after its size', async () => {
    render(<Harness initial={{ files: [entry('T1')], active: 'T1' }} />);
    const dialog = await openDialog();
    fireEvent.change(field(dialog, 'カラム数'), { target: { value: '3' } });
    fireEvent.change(field(dialog, 'レコード数'), { target: { value: '20' } });
    expect(dialog.textContent).toContain('3列 × 20行の空のシートが作成されます');
    await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: '作成' })));
    expect(fake.calls).toContainEqual(['invoke_create_sheet', { column: 3, record: 20 }]);
    expect(tabNames()).toEqual(['T1.csv', '新しいシート (3列×20行)']);
    expect(onScreen()).toBe('T1');
    expect(tabs()[1].querySelector('.sheet-spinner')).toBeNull();
    expect(document.querySelector('.toast')).toBeNull();
  });

  it('keeps what is typed, marks values outside the limits, and resets on cancel', async () => {
    render(<Harness initial={{ files: [entry('T1')], active: 'T1' }} />);
    let dialog = await openDialog();
    const create = () => within(dialog).getByRole('button', { name: '作成' }) as HTMLButtonElement;
    const preview = () => within(dialog).getByTestId('new-sheet-preview').textContent;
    const columns = () => field(dialog, 'カラム数');
    // Cleared, then 3: the field reads 3, not 13.
    fireEvent.change(columns(), { target: { value: '' } });
    expect(columns().value).toBe('');
    expect(create().disabled).toBe(true);
    fireEvent.change(columns(), { target: { value: '3' } });
    expect(columns().value).toBe('3');
    expect(columns().classList.contains('is-invalid')).toBe(false);
    // Outside the limits: kept as typed, marked, and the preview says what creating will make.
    fireEvent.change(columns(), { target: { value: '-5' } });
    expect(columns().value).toBe('-5');
    expect(columns().classList.contains('is-invalid')).toBe(true);
    fireEvent.change(field(dialog, 'レコード数'), { target: { value: '20000' } });
    expect(preview()).toContain('1列 × 10000行の空のシートが作成されます');
    expect(create().disabled).toBe(false);
    await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: 'キャンセル' })));
    dialog = await openDialog();
    expect([columns().value, field(dialog, 'レコード数').value]).toEqual(['5', '100']);
  });

  it('Enter creates, with each count brought within its limits', async () => {
    render(<Harness initial={{ files: [entry('T1')], active: 'T1' }} />);
    const dialog = await openDialog();
    fireEvent.change(field(dialog, 'カラム数'), { target: { value: '51' } });
    fireEvent.change(field(dialog, 'レコード数'), { target: { value: '0' } });
    await act(async () => fireEvent.submit(field(dialog, 'レコード数').form!));
    expect(fake.calls).toContainEqual(['invoke_create_sheet', { column: 50, record: 1 }]);
    expect(tabNames()).toEqual(['T1.csv', '新しいシート (50列×1行)']);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a failed creation is written to the console and adds nothing', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    fake.answers.invoke_create_sheet = () => Promise.reject('disk full');
    render(<Harness initial={{ files: [entry('T1')], active: 'T1' }} />);
    const dialog = await openDialog();
    await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: '作成' })));
    expect(log).toHaveBeenCalledWith('新しいシート作成エラー:', 'disk full');
    expect(tabNames()).toEqual(['T1.csv']);
  });
});

describe('loading notices', () => {
  function Controlled({ files }: { files: FileEntry[] }) {
    return (
      <SheetWorkspace files={files} active={files[0].table} updateFiles={() => {}} setActive={() => {}} onOpenFiles={() => {}} />
    );
  }
  const notices = () => [...document.querySelectorAll('.toast')].map((t) => t.getAttribute('data-table'));

  it('one per loading sheet; it goes when the sheet is loaded, and a closed one never comes back', async () => {
    const files = [entry('T1', 'a.csv', 'loading'), entry('T2', 'b.csv', 'loading'), entry('T3')];
    const view = render(<Controlled files={files} />);
    expect(notices()).toEqual(['T1', 'T2']);
    expect(document.querySelector('.toast')!.textContent).toContain('読み込み中...');
    expect(document.querySelector('.toast')!.textContent).toContain('a.csv');
    await act(async () => fireEvent.click(within(document.querySelector<HTMLElement>('.toast[data-table=T2]')!).getByRole('button', { name: '閉じる' })));
    expect(notices()).toEqual(['T1']);
    view.rerender(<Controlled files={[{ ...files[0], status: 'loaded' }, { ...files[1] }, files[2]]} />);
    expect(notices()).toEqual([]);
  });
});
