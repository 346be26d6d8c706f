// The transport in a browser (`sheetlark --serve`): the index page carries the server's mark, events come
// through the event stream, and the desktop's services become the browser's or the page's own.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

class FakeEventSource {
  static last: FakeEventSource | null = null;
  onopen: (() => void) | null = null;
  onmessage: ((message: MessageEvent<string>) => void) | null = null;
  constructor(readonly url: string) {
    FakeEventSource.last = this;
  }
  send(data: string) {
    this.onmessage?.(new MessageEvent('message', { data }));
  }
}

class FakeRequest {
  static last: FakeRequest | null = null;
  upload = { onprogress: null as ((event: { loaded: number; total: number; lengthComputable: boolean }) => void) | null };
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  onabort: (() => void) | null = null;
  status = 0;
  statusText = '';
  responseText = '';
  url = '';
  sent: unknown = null;
  constructor() {
    FakeRequest.last = this;
  }
  open(_method: string, url: string) {
    this.url = url;
  }
  send(body: unknown) {
    this.sent = body;
  }
  abort() {
    this.onabort?.();
  }
  answer(status: number, text: string) {
    this.status = status;
    this.responseText = text;
    this.onload?.();
  }
}

let transport: typeof import('./transport');

beforeAll(async () => {
  document.head.innerHTML = '<meta name="sheetlark-shell" content="browser" />';
  vi.stubGlobal('EventSource', FakeEventSource);
  transport = await import('./transport');
});

afterEach(() => {
  transport.providePageServices(null);
  vi.unstubAllGlobals();
  vi.stubGlobal('EventSource', FakeEventSource);
});

const answer = (status: number, body: string) => {
  const fetchMock = vi.fn(async () => new Response(body, { status }));
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
};

describe('the transport in a browser', () => {
  it('declares the mode from the mark, and sends commands only once the event stream is open', async () => {
    expect(transport.shellMode).toBe('browser');
    const stream = FakeEventSource.last!;
    expect(stream.url).toBe('/shell/events');
    const fetchMock = answer(200, '"T1"');
    const opened = transport.invoke('invoke_open', { file: '/a.csv' });
    await Promise.resolve();
    expect(fetchMock).not.toHaveBeenCalled();
    stream.onopen!();
    await expect(opened).resolves.toBe('T1');
    expect(fetchMock).toHaveBeenCalledWith('/ipc/invoke_open', { method: 'POST', body: '{"file":"/a.csv"}' });
  });

  it('dispatches each event of the stream as the window event of its name', () => {
    const got: unknown[] = [];
    const stops = [
      transport.listen('emit-open', (table) => got.push(['open', table])),
      transport.listen('emit-error', (payload) => got.push(['error', payload])),
    ];
    const stream = FakeEventSource.last!;
    stream.send('{"name":"emit-open","detail":"T1"}');
    stream.send('not json');
    stream.send('{"detail":"no name"}');
    stream.send('{"name":"emit-error","detail":{"table":"T2","message":"x"}}');
    stops.forEach((stop) => stop());
    expect(got).toEqual([
      ['open', 'T1'],
      ['error', { table: 'T2', message: 'x' }],
    ]);
  });

  it("hands the file dialogs to the page's own services and fails while there are none", async () => {
    await expect(transport.shell.openDialog({ multiple: true, filters: [] })).rejects.toEqual(expect.any(String));
    const openDialog = vi.fn(async () => ['/srv/a.csv']);
    const saveDialog = vi.fn(async () => '/srv/out.csv');
    transport.providePageServices({ openDialog, saveDialog, uploadDropped: vi.fn() });
    const fetchMock = answer(200, 'null');
    await expect(transport.shell.openDialog({ multiple: true, filters: [] })).resolves.toEqual(['/srv/a.csv']);
    await expect(transport.shell.saveDialog({ defaultPath: '/srv', filters: [] })).resolves.toBe('/srv/out.csv');
    await transport.shell.setTitle('Sheetlark v1.2.3');
    expect(document.title).toBe('Sheetlark v1.2.3');
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("reads the browser's clipboard; an empty one holds no text", async () => {
    const readText = vi.fn(async () => 'a\tb');
    vi.stubGlobal('navigator', { clipboard: { readText } });
    await expect(transport.shell.readClipboard()).resolves.toBe('a\tb');
    readText.mockResolvedValueOnce('');
    await expect(transport.shell.readClipboard()).rejects.toBe('the clipboard holds no text');
    readText.mockRejectedValueOnce(new Error('Read permission denied.'));
    await expect(transport.shell.readClipboard()).rejects.toBe('Read permission denied.');
  });

  it('keeps windows as tabs: opened once by label, listed while open, focused', async () => {
    const tab = { closed: false, focus: vi.fn(), location: { href: 'about:blank' }, document: { readyState: 'loading' } };
    const open = vi.fn(() => tab);
    vi.stubGlobal('open', open);
    const consoleWindow = { label: 'editor-sql', url: '/editor/sql', width: 800, height: 480, title: 'SQL' };
    await expect(transport.shell.listWindows()).resolves.toEqual([{ label: 'main' }]);
    await transport.shell.createWindow(consoleWindow);
    expect(open).toHaveBeenCalledWith('/editor/sql', 'editor-sql');
    await expect(transport.shell.listWindows()).resolves.toEqual([{ label: 'main' }, { label: 'editor-sql' }]);
    await expect(transport.shell.createWindow(consoleWindow)).rejects.toEqual(expect.stringContaining('already open'));
    await transport.shell.focusWindow('editor-sql');
    expect(tab.focus).toHaveBeenCalled();
    tab.closed = true;
    await expect(transport.shell.listWindows()).resolves.toEqual([{ label: 'main' }]);
    await expect(transport.shell.focusWindow('editor-sql')).rejects.toEqual(expect.stringContaining('no window'));
  });

  it('uploads dropped files and hands over their paths; a drop without files is left alone', async () => {
    const uploadDropped = vi.fn(async (files: File[]) => files.map((f) => '/tmp/up/' + f.name));
    transport.providePageServices({ openDialog: vi.fn(), saveDialog: vi.fn(), uploadDropped });
    const handler = vi.fn();
    const stop = transport.onFileDrop(handler);
    const drop = (files: File[]) => {
      const event = new Event('drop', { cancelable: true }) as DragEvent;
      Object.defineProperty(event, 'dataTransfer', { value: { files, types: files.length ? ['Files'] : [] } });
      window.dispatchEvent(event);
      return event;
    };
    expect(drop([new File(['a'], 'a.csv'), new File(['b'], 'b.csv')]).defaultPrevented).toBe(true);
    drop([]);
    await vi.waitFor(() => expect(handler).toHaveBeenCalledTimes(1));
    expect(handler).toHaveBeenCalledWith(['/tmp/up/a.csv', '/tmp/up/b.csv']);
    stop();
  });

  it.each<[string, (request: FakeRequest) => void, string, boolean]>([
    ['arrives with its path', (r) => r.answer(200, '"/tmp/up/1/データ.csv"'), '/tmp/up/1/データ.csv', true],
    ['is refused with the reason', (r) => r.answer(413, '一時フォルダーの空きが足りません。'), '一時フォルダーの空きが足りません。', false],
    ['is cancelled', (r) => r.abort(), 'cancelled', false],
    ['breaks off', (r) => r.onerror!(), 'アップロードが途切れました', false],
  ])('an upload that %s', async (_name, end, outcome, arrives) => {
    vi.stubGlobal('XMLHttpRequest', FakeRequest);
    const file = new File(['abc'], 'データ.csv');
    const progress = vi.fn();
    const upload = transport.server.upload(file, progress);
    const request = FakeRequest.last!;
    expect(request.url).toBe('/shell/upload?name=' + encodeURIComponent('データ.csv'));
    expect(request.sent).toBe(file);
    request.upload.onprogress!({ loaded: 2, total: 3, lengthComputable: true });
    expect(progress).toHaveBeenCalledWith(2, 3);
    end(request);
    if (arrives) await expect(upload.done).resolves.toBe(outcome);
    else await expect(upload.done).rejects.toBe(outcome);
  });

  it('asks before the page is left only while told to', () => {
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    transport.shell.askBeforeLeaving(true);
    transport.shell.askBeforeLeaving(true);
    expect(leave()).toBe(true);
    transport.shell.askBeforeLeaving(false);
    expect(leave()).toBe(false);
  });

  it('offers written files for download by their address', () => {
    expect(transport.server.offersDownloads).toBe(true);
    expect(transport.server.downloadAddress('/srv/出力 1.csv')).toBe('/shell/download?path=%2Fsrv%2F%E5%87%BA%E5%8A%9B%201.csv');
  });
});
