// The one way the UI reaches the outside: core commands as POST /ipc/<command>, desktop-shell operations as
// POST /shell/<op>, and core events as CustomEvents dispatched on window. No other module knows these paths.
//
// Every failure rejects with the error text (a string), so callers can log or show it as it is.

/** Name and extensions ("*" = any) of one choice in a file dialog's type list. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface WindowInfo {
  label: string;
}

export interface NewWindow {
  label: string;
  /** address inside the UI resources, e.g. "/editor/sql" */
  url: string;
  width: number;
  height: number;
  title: string;
}

/** The error text of a failed answer: the body is a JSON string, but a plain text body is taken as it is. */
function errorText(body: string, status: number, statusText: string): string {
  try {
    const parsed: unknown = JSON.parse(body);
    if (typeof parsed === 'string') return parsed;
  } catch {
    // not JSON: fall through to the raw text
  }
  return body !== '' ? body : `${status} ${statusText}`.trim();
}

async function post<T>(url: string, args: object): Promise<T> {
  let response: Response;
  let body: string;
  try {
    response = await fetch(url, { method: 'POST', body: JSON.stringify(args) });
    body = await response.text();
  } catch (err) {
    throw err instanceof Error ? err.message : String(err);
  }
  if (response.status !== 200) throw errorText(body, response.status, response.statusText);
  // A command without a result answers null; an empty body is read the same way.
  if (body === '') return null as T;
  try {
    return JSON.parse(body) as T;
  } catch {
    throw `invalid JSON answer from ${url}`;
  }
}

/** Calls a core command with its arguments keyed by parameter name; resolves with the command's JSON result. */
export function invoke<T>(command: string, args?: object): Promise<T> {
  return post<T>('/ipc/' + command, args ?? {});
}

/** Subscribes to a core event (emit-open, emit-first, emit-finish, emit-error); returns the unsubscribe. */
export function listen<T>(name: string, handler: (payload: T) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<T>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}

/** Files dropped on the main window, as absolute paths in the order given; returns the unsubscribe. */
export function onFileDrop(handler: (paths: string[]) => void): () => void {
  return listen<string[]>('file-drop', handler);
}

function shellOp<T>(op: string, args: object = {}): Promise<T> {
  return post<T>('/shell/' + op, args);
}

/** Desktop-shell operations, granted to the main window only (other windows use commands alone). */
export const shell = {
  version: () => shellOp<string>('version'),
  setTitle: (title: string) => shellOp<null>('set_title', { title }),
  /** null when cancelled, else one path or a list of paths */
  openDialog: (options: { multiple: boolean; filters: FileFilter[] }) =>
    shellOp<null | string | string[]>('open_dialog', options),
  /** null when cancelled */
  saveDialog: (options: { defaultPath: string; filters: FileFilter[] }) =>
    shellOp<null | string>('save_dialog', options),
  documentsDir: () => shellOp<string>('documents_dir'),
  /** fails when the clipboard holds no text */
  readClipboard: () => shellOp<string>('read_clipboard'),
  listWindows: () => shellOp<WindowInfo[]>('list_windows'),
  createWindow: (window: NewWindow) => shellOp<null>('create_window', window),
  focusWindow: (label: string) => shellOp<null>('focus_window', { label }),
};
