import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import WorkspaceRoot from './WorkspaceRoot';

// A stand-in for the core and the desktop shell: records what was asked, in order, and lets each test decide
// when and how every answer arrives.
const fake = vi.hoisted(() => {
  type Handler = (payload: unknown) => void;
  const state = {
    log: [] as string[],
    events: new Map<string, Set<Handler>>(),
    commands: {} as Record<string, (args: Record<string, unknown>) => Promise<unknown>>,
    openDialog: (() => Promise.resolve(null)) as () => Promise<unknown>,
    version: () => Promise.resolve('1.2.3') as Promise<string>,
    /** what the root last said about asking before the page is left */
    askBeforeLeaving: null as boolean | null,
  };
  const subscribe = (name: string, handler: Handler) => {
    if (!state.events.has(name)) state.events.set(name, new Set());
    state.events.get(name)!.add(handler);
    return () => state.events.get(name)!.delete(handler);
  };
  return {
    state,
    emit(name: string, payload: unknown) {
      state.events.get(name)?.forEach((handler) => handler(payload));
    },
    transport: {
      NOT_TEXT_FILE: 'テキストファイルではないようです',
      invoke: (command: string, args?: Record<string, unknown>) => {
        const binary = args?.binary === true ? ' binary' : '';
        state.log.push(args?.file !== undefined ? `${command} ${args.file}${binary}` : command);
        const answer = state.commands[command];
        return answer ? answer(args ?? {}) : Promise.reject('unknown command');
      },
      listen: (name: string, handler: Handler) => {
        state.log.push('listen ' + name);
        return subscribe(name, handler);
      },
      onFileDrop: (handler: Handler) => {
        state.log.push('file-drop');
        return subscribe('file-drop', handler);
      },
      shell: {
        version: () => {
          state.log.push('version');
          return state.version();
        },
        setTitle: (title: string) => {
          state.log.push('set_title ' + title);
          return Promise.resolve(null);
        },
        openDialog: (options: unknown) => {
          state.log.push('open_dialog ' + JSON.stringify(options));
          return state.openDialog();
        },
        askBeforeLeaving: (ask: boolean) => {
          state.askBeforeLeaving = ask;
        },
      },
    },
  };
});

vi.mock('../transport', () => fake.transport);
// The sheet view (grid, paging) has tests of its own; here it only shows which sheet is on screen.
vi.mock('../sheet/SheetView', () => ({
  default: ({ entry }: { entry: { name: string } }) => <div data-testid="sheet-view">{entry.name}</div>,
}));

/** A promise that the test settles later, to choose the order in which answers arrive. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** The system colour preference, switchable by the test. */
function fakeColorScheme(initiallyDark: boolean) {
  const listeners = new Set<(e: MediaQueryListEvent) => void>();
  const query = {
    matches: initiallyDark,
    addEventListener: (_: string, fn: (e: MediaQueryListEvent) => void) => {
      fake.state.log.push('colour scheme');
      listeners.add(fn);
    },
    removeEventListener: (_: string, fn: (e: MediaQueryListEvent) => void) => listeners.delete(fn),
  };
  vi.stubGlobal('matchMedia', () => query);
  return {
    listeners,
    set(dark: boolean) {
      query.matches = dark;
      listeners.forEach((fn) => fn({ matches: dark } as MediaQueryListEvent));
    },
  };
}

const overlay = () => document.querySelector('.loading-overlay');
const sheetNames = () => screen.queryAllByRole('tab').map((tab) => tab.getAttribute('aria-label'));
const activeName = () =>
  screen.queryAllByRole('tab').find((tab) => tab.getAttribute('aria-selected') === 'true')?.getAttribute('aria-label');
const tabSpinners = () => document.querySelectorAll('[role=tab] .sheet-spinner').length;

/** Renders the root and waits until the start-up has removed the overlay. */
async function start() {
  const view = render(<WorkspaceRoot />);
  await waitFor(() => expect(overlay()).toBeNull());
  return view;
}

let colour: ReturnType<typeof fakeColorScheme>;
const keyListenerLog = () => {
  const add = window.addEventListener.bind(window);
  vi.spyOn(window, 'addEventListener').mockImplementation((type: string, ...rest: unknown[]) => {
    if (type === 'keydown' || type === 'contextmenu') fake.state.log.push('window ' + type);
    return (add as (...a: unknown[]) => void)(type, ...rest);
  });
};

let opened = 0;

beforeEach(() => {
  opened = 0;
  fake.state.log = [];
  fake.state.events.clear();
  fake.state.version = () => Promise.resolve('1.2.3');
  fake.state.openDialog = () => Promise.resolve(null);
  fake.state.askBeforeLeaving = null;
  fake.state.commands = {
    invoke_init: () => Promise.reject('引数にファイルパスを指定してください'),
    // Every open gives a new table, as the core does, even for the same path.
    invoke_open: (args) => Promise.resolve(`T${++opened}_` + String(args.file).split('/').pop()),
  };
  colour = fakeColorScheme(false);
  keyListenerLog();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('start-up', () => {
  it('runs its steps in order, ignores the invoke_init error and ends on the welcome screen', async () => {
    await start();
    const steps = fake.state.log.filter((line) => !line.startsWith('set_title'));
    expect(steps).toEqual([
      'version',
      'colour scheme',
      'file-drop',
      'invoke_init',
      'listen emit-open',
      'listen emit-error',
      'window keydown',
      'window contextmenu',
      'window keydown',
    ]);
    expect(fake.state.log).toContain('set_title Sheetlark v1.2.3');
    expect(screen.getByText('ファイルを開く')).toBeTruthy();
  });

  it('shows the overlay until it is done, and removes it even when every call fails', async () => {
    const init = deferred<string[]>();
    fake.state.version = () => Promise.reject('no shell');
    fake.state.commands.invoke_init = () => init.promise;
    render(<WorkspaceRoot />);
    expect(overlay()).not.toBeNull();
    await act(async () => init.reject('no core'));
    await waitFor(() => expect(overlay()).toBeNull());
    expect(fake.state.log.some((line) => line.startsWith('set_title'))).toBe(false);
  });

  it('opens the command-line paths without waiting; tabs follow the paths, whatever order the answers take', async () => {
    const answers = { '/d/a.csv': deferred<string>(), 'C:\\d\\b.csv': deferred<string>(), '/d/c.csv': deferred<string>() };
    fake.state.commands.invoke_init = () => Promise.resolve(Object.keys(answers));
    fake.state.commands.invoke_open = (args) => answers[args.file as keyof typeof answers].promise;
    await start();
    expect(fake.state.log.filter((l) => l.startsWith('invoke_open'))).toEqual([
      'invoke_open /d/a.csv',
      'invoke_open C:\\d\\b.csv',
      'invoke_open /d/c.csv',
    ]);
    await act(async () => answers['/d/c.csv'].resolve('Tc'));
    await act(async () => answers['C:\\d\\b.csv'].resolve('Tb'));
    expect(sheetNames()).toEqual([]);
    await act(async () => answers['/d/a.csv'].resolve('Ta'));
    expect(sheetNames()).toEqual(['a.csv', 'b.csv', 'c.csv']);
    expect(activeName()).toBe('a.csv');
  });

  it('undoes its subscriptions when the root goes away', async () => {
    const view = await start();
    view.unmount();
    expect(fake.state.events.get('emit-open')?.size ?? 0).toBe(0);
    expect(fake.state.events.get('file-drop')?.size ?? 0).toBe(0);
    expect(colour.listeners.size).toBe(0);
    const key = new KeyboardEvent('keydown', { code: 'F5', bubbles: true, cancelable: true });
    window.dispatchEvent(key);
    expect(key.defaultPrevented).toBe(false);
  });
});

describe('open sheets', () => {
  it('a drop adds every file as a sheet and leaves the active sheet alone', async () => {
    await start();
    expect(fake.state.askBeforeLeaving).toBe(false);
    await act(async () => fake.emit('file-drop', ['/x/one.csv']));
    await act(async () => fake.emit('file-drop', ['/x/two.csv', '/x/three.txt', '/x/one.csv']));
    expect(sheetNames()).toEqual(['one.csv', 'two.csv', 'three.txt', 'one.csv']);
    expect(activeName()).toBe('one.csv');
    // With sheets open, leaving the page asks first.
    expect(fake.state.askBeforeLeaving).toBe(true);
  });

  it('a failed open adds nothing', async () => {
    fake.state.commands.invoke_open = () => Promise.reject('ファイルが見つかりません');
    await start();
    await act(async () => fake.emit('file-drop', ['/x/missing.csv']));
    expect(sheetNames()).toEqual([]);
    expect(screen.getByText('ファイルを開く')).toBeTruthy();
  });

  it('a file that is not text is asked about, one question at a time; loaded anyway only when the user says so', async () => {
    fake.state.commands.invoke_open = (args) =>
      args.binary === true ? Promise.resolve('T' + String(args.file).slice(-5, -4)) : Promise.reject('テキストファイルではないようです');
    await start();
    await act(async () => fake.emit('file-drop', ['/x/a.bin', '/x/b.bin']));
    expect(sheetNames()).toEqual([]);
    expect(screen.getByTestId('not-text-file-name').textContent).toBe('a.bin');
    await act(async () => fireEvent.click(screen.getByText('キャンセル')));
    await waitFor(() => expect(screen.getByTestId('not-text-file-name').textContent).toBe('b.bin'));
    await act(async () => fireEvent.click(screen.getByText('このまま読み込む')));
    await waitFor(() => expect(sheetNames()).toEqual(['b.bin']));
    expect(fake.state.log.filter((l) => l.startsWith('invoke_open'))).toEqual([
      'invoke_open /x/a.bin',
      'invoke_open /x/b.bin',
      'invoke_open /x/b.bin binary',
    ]);
  });

  it('a dropped file whose open fails gives up its place: the later ones keep their order', async () => {
    const answers = { '/x/1.csv': deferred<string>(), '/x/2.csv': deferred<string>(), '/x/3.csv': deferred<string>() };
    fake.state.commands.invoke_open = (args) => answers[args.file as keyof typeof answers].promise;
    await start();
    act(() => fake.emit('file-drop', Object.keys(answers)));
    await act(async () => answers['/x/3.csv'].resolve('T3'));
    await act(async () => answers['/x/2.csv'].resolve('T2'));
    await act(async () => answers['/x/1.csv'].reject('refused'));
    expect(sheetNames()).toEqual(['2.csv', '3.csv']);
    expect(activeName()).toBe('2.csv');
  });

  it('Ctrl+O runs the open-file dialog; Ctrl+Tab and Ctrl+Shift+Tab go round the sheets', async () => {
    fake.state.openDialog = () => Promise.resolve(['/p/1.csv', '/p/2.csv', '/p/3.csv']);
    await start();
    const press = (init: KeyboardEventInit) =>
      act(async () => void document.body.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })));
    await press({ code: 'KeyO', key: 'o', ctrlKey: true });
    expect(sheetNames()).toEqual(['1.csv', '2.csv', '3.csv']);
    expect(activeName()).toBe('1.csv');
    await press({ code: 'Tab', key: 'Tab', ctrlKey: true });
    expect(activeName()).toBe('2.csv');
    await press({ code: 'Tab', key: 'Tab', ctrlKey: true, shiftKey: true });
    await press({ code: 'Tab', key: 'Tab', ctrlKey: true, shiftKey: true });
    expect(activeName()).toBe('3.csv');
    await press({ code: 'PageDown', key: 'PageDown', ctrlKey: true });
    expect(activeName()).toBe('1.csv');
  });

  it('emit-open marks its sheet loaded; one for an unknown table changes nothing', async () => {
    await start();
    await act(async () => fake.emit('file-drop', ['/x/a.csv', '/x/b.csv']));
    const spinners = tabSpinners;
    expect(spinners()).toBe(2);
    act(() => fake.emit('emit-open', 'T2_b.csv'));
    expect(spinners()).toBe(1);
    act(() => fake.emit('emit-open', 'T_closed'));
    expect(spinners()).toBe(1);
    expect(sheetNames()).toEqual(['a.csv', 'b.csv']);
  });

  it('a sheet whose emit-open came before its table name starts out loaded', async () => {
    const answer = deferred<string>();
    fake.state.commands.invoke_open = () => answer.promise;
    await start();
    act(() => fake.emit('file-drop', ['/x/tiny.csv']));
    act(() => fake.emit('emit-open', 'Ttiny'));
    await act(async () => answer.resolve('Ttiny'));
    expect(sheetNames()).toEqual(['tiny.csv']);
    expect(tabSpinners()).toBe(0);
  });
});

describe('failed loading (emit-error)', () => {
  const tab = (name: string) => screen.getAllByRole('tab').find((t) => t.getAttribute('aria-label') === name)!;

  it('marks the sheet failed: tab and notice show the message, the spinner goes, the sheet stays open', async () => {
    await start();
    await act(async () => fake.emit('file-drop', ['/x/a.csv', '/x/b.csv']));
    act(() => fake.emit('emit-error', { table: 'T1_a.csv', message: 'ファイルを読み込めませんでした' }));
    expect(tab('a.csv').getAttribute('data-status')).toBe('error');
    expect(tab('a.csv').querySelector('.sheet-spinner')).toBeNull();
    expect(screen.getByRole('img', { name: 'ファイルを読み込めませんでした' })).toBeTruthy();
    const notice = document.querySelector('.toast[data-status=error]')!;
    expect(notice.textContent).toContain('a.csv');
    expect(notice.textContent).toContain('ファイルを読み込めませんでした');
    // A later emit-open does not hide the failure; the other sheet is untouched.
    act(() => fake.emit('emit-open', 'T1_a.csv'));
    expect(tab('a.csv').getAttribute('data-status')).toBe('error');
    expect(tab('b.csv').getAttribute('data-status')).toBe('loading');
    expect(screen.getByTestId('sheet-view').textContent).toBe('a.csv');
  });

  it('a failure reported before the table name arrived is kept; a payload for no sheet changes nothing', async () => {
    const answer = deferred<string>();
    fake.state.commands.invoke_open = () => answer.promise;
    await start();
    act(() => fake.emit('file-drop', ['/x/bad.csv']));
    act(() => fake.emit('emit-error', { table: 'Tbad', message: 'broken' }));
    act(() => fake.emit('emit-error', { table: 'Tnone', message: 'other' }));
    act(() => fake.emit('emit-error', null));
    await act(async () => answer.resolve('Tbad'));
    expect(tab('bad.csv').getAttribute('data-status')).toBe('error');
    expect(document.querySelectorAll('.toast[data-status=error]')).toHaveLength(1);
  });
});

describe('open-file dialog', () => {
  const FILTERS = {
    multiple: true,
    filters: [
      { name: 'CSVファイル', extensions: ['csv'] },
      { name: 'すべてのファイル', extensions: ['*'] },
    ],
  };

  it.each([
    ['a list of paths opens each in order', ['/p/1.csv', '/p/2.csv'], ['1.csv', '2.csv']],
    ['one path opens it', '/p/only.csv', ['only.csv']],
    ['a cancelled dialog opens nothing', null, []],
  ])('%s', async (_, chosen, names) => {
    fake.state.openDialog = () => Promise.resolve(chosen);
    await start();
    await act(async () => fireEvent.click(screen.getByText('ファイルを開く')));
    expect(fake.state.log).toContain('open_dialog ' + JSON.stringify(FILTERS));
    expect(sheetNames()).toEqual(names);
  });

  it('a failing dialog is written to the console and opens nothing', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    fake.state.openDialog = () => Promise.reject('portal not available');
    await start();
    await act(async () => fireEvent.click(screen.getByText('ファイルを開く')));
    expect(consoleError).toHaveBeenCalledWith('ファイル選択エラー:', 'portal not available');
    expect(fake.state.log.some((l) => l.startsWith('invoke_open'))).toBe(false);
  });
});

describe('theme', () => {
  it('the whole window takes the colour scheme: the framework\'s palette on the page follows it', async () => {
    colour = fakeColorScheme(true);
    await start();
    expect(document.documentElement.getAttribute('data-bs-theme')).toBe('dark');
    act(() => colour.set(false));
    expect(document.documentElement.getAttribute('data-bs-theme')).toBe('light');
  });

  it('the welcome screen follows the system colour preference at once', async () => {
    colour = fakeColorScheme(true);
    await start();
    const welcome = () => document.querySelector('.welcome-screen')!;
    expect(welcome().classList.contains('welcome-screen-dark')).toBe(true);
    expect(welcome().getAttribute('data-bs-theme')).toBe('dark');
    act(() => colour.set(false));
    expect(welcome().classList.contains('welcome-screen-light')).toBe(true);
    expect(welcome().getAttribute('data-bs-theme')).toBe('light');
  });
});
