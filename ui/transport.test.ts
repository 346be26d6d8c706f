import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, listen, onFileDrop, server, shell, shellMode, SqlFailure } from './transport';

function answer(status: number, body: string) {
  const fetchMock = vi.fn(async () => new Response(body, { status }));
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

afterEach(() => vi.unstubAllGlobals());

describe('invoke', () => {
  it('posts the arguments as JSON to /ipc/<command> and resolves with the parsed result', async () => {
    const fetchMock = answer(200, '{"columns":["a"],"total":3}');
    await expect(invoke('invoke_info', { table: 'Tabc' })).resolves.toEqual({ columns: ['a'], total: 3 });
    expect(fetchMock).toHaveBeenCalledWith('/ipc/invoke_info', { method: 'POST', body: '{"table":"Tabc"}' });
  });

  it('sends an empty object when there are no arguments, and reads an empty or null answer as null', async () => {
    const fetchMock = answer(200, 'null');
    await expect(invoke('invoke_to_memory_base')).resolves.toBeNull();
    expect(fetchMock).toHaveBeenCalledWith('/ipc/invoke_to_memory_base', { method: 'POST', body: '{}' });
    answer(200, '');
    await expect(invoke('invoke_update', { table: 'T', list: [] })).resolves.toBeNull();
  });

  it.each([
    ['a JSON string body gives its text', 500, '"引数にファイルパスを指定してください"', '引数にファイルパスを指定してください'],
    ['a plain text body is taken as it is', 500, 'no such table: Tx', 'no such table: Tx'],
    ['a JSON body that is not a string is taken as raw text', 400, '{"x":1}', '{"x":1}'],
    ['an empty body gives the status', 404, '', '404'],
    ['a 2xx other than 200 is a failure too', 201, '', '201'],
  ])('rejects with the error text: %s', async (_, status, body, text) => {
    answer(status, body);
    await expect(invoke('invoke_open', { file: '/x.csv' })).rejects.toBe(text);
  });

  it('rejects with a SqlFailure when the core placed the failure in the SQL text', async () => {
    answer(400, '{"message":"near \\"SELEC\\": syntax error","offset":10}');
    const failure: unknown = await invoke('invoke_query_console', { query: 'SELECT 1;\nSELEC 1', outcome: true }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(SqlFailure);
    expect([String(failure), (failure as SqlFailure).offset]).toEqual(['near "SELEC": syntax error', 10]);
  });

  it('rejects with a text when the core cannot be reached at all', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Load failed'))));
    await expect(invoke('invoke_init')).rejects.toBe('Load failed');
  });

  it('rejects when a 200 answer is not JSON', async () => {
    answer(200, '<html>');
    await expect(invoke('invoke_init')).rejects.toEqual(expect.stringContaining('invalid JSON'));
  });
});

describe('shell operations', () => {
  it('post their arguments to /shell/<op> and fail the same way as commands', async () => {
    const fetchMock = answer(200, '["/a.csv","/b.csv"]');
    const filters = [{ name: 'CSVファイル', extensions: ['csv'] }];
    await expect(shell.openDialog({ multiple: true, filters })).resolves.toEqual(['/a.csv', '/b.csv']);
    expect(fetchMock).toHaveBeenCalledWith('/shell/open_dialog', {
      method: 'POST',
      body: JSON.stringify({ multiple: true, filters }),
    });

    const titleMock = answer(200, 'null');
    await shell.setTitle('Sheetlark v1.2.3');
    expect(titleMock).toHaveBeenCalledWith('/shell/set_title', { method: 'POST', body: '{"title":"Sheetlark v1.2.3"}' });

    answer(500, '"クリップボードにテキストがありません"');
    await expect(shell.readClipboard()).rejects.toBe('クリップボードにテキストがありません');
  });
});

describe('the mode', () => {
  it('is the window without the server\'s mark: nothing is offered for download there', () => {
    expect(shellMode).toBe('window');
    expect(server.offersDownloads).toBe(false);
    expect(server.downloadAddress('/a.csv')).toBeNull();
  });
});

describe('events', () => {
  it('listen delivers the detail of window events of that name until unsubscribed', () => {
    const got: string[] = [];
    const stop = listen('emit-open', (table) => got.push(table));
    window.dispatchEvent(new CustomEvent('emit-open', { detail: 'T1' }));
    window.dispatchEvent(new CustomEvent('emit-first', { detail: 'T2' }));
    stop();
    window.dispatchEvent(new CustomEvent('emit-open', { detail: 'T3' }));
    expect(got).toEqual(['T1']);
  });

  it('onFileDrop hands over the dropped paths', () => {
    const handler = vi.fn();
    const stop = onFileDrop(handler);
    window.dispatchEvent(new CustomEvent('file-drop', { detail: ['/a.csv', 'C:\\b.csv'] }));
    stop();
    expect(handler).toHaveBeenCalledWith(['/a.csv', 'C:\\b.csv']);
  });
});
