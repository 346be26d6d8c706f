// The one way the UI reaches the outside: core commands as POST /ipc/<command>, desktop-shell operations as
// POST /shell/<op>, and core events as CustomEvents dispatched on window. No other module knows these paths.
//
// The page runs in one of two modes, declared once here (`shellMode`): in the program's own window, or in a
// browser that `sheetlark --serve` serves over HTTP. Commands and their answers are the same in both. In the
// browser, events arrive through one event stream per page and are dispatched as the same window events; the
// desktop's own services become the browser's (tabs, its clipboard) or the page's own (the file dialogs and
// uploads of ui/browser, which register themselves with `providePageServices`).
//
// Every failure rejects with the error text (a string), so callers can log or show it as it is; only a call
// that asked the core to place its failure in the caller's SQL text may reject with a `SqlFailure` instead,
// whose String() is that text.

export type ShellMode = 'window' | 'browser';

/** The server of the browser mode marks the index page; a page without the mark runs in the window. */
export const shellMode: ShellMode =
  typeof document !== 'undefined' &&
  document.querySelector('meta[name="sheetlark-shell"]')?.getAttribute('content') === 'browser'
    ? 'browser'
    : 'window';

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

/** A failure the core placed in the caller's SQL text. */
export class SqlFailure {
  constructor(
    readonly message: string,
    /** bytes of the SQL text's UTF-8 form before the place of the fault */
    readonly offset: number,
  ) {}

  toString(): string {
    return this.message;
  }
}

/**
 * The rejection of a failed answer: the body is a JSON string, or {message, offset} for a failure placed in the
 * caller's SQL text; a plain text body is taken as it is.
 */
function errorText(body: string, status: number, statusText: string): string | SqlFailure {
  try {
    const parsed: unknown = JSON.parse(body);
    if (typeof parsed === 'string') return parsed;
    if (isPlacedFailure(parsed)) return new SqlFailure(parsed.message, parsed.offset);
  } catch {
    // not JSON: fall through to the raw text
  }
  return body !== '' ? body : `${status} ${statusText}`.trim();
}

// ---- The browser's event stream: every core event as one message {"name", "detail"}, dispatched on window as
// the window's shell would. Commands wait until the stream is open, so that no event a command causes can
// arrive before the page listens; a stream that cannot open within a few seconds holds them up no longer.
let eventStream: Promise<void> | null = null;

function openEventStream(): Promise<void> {
  eventStream ??= new Promise<void>((resolve) => {
    const source = new EventSource('/shell/events');
    source.onopen = () => resolve();
    source.onmessage = (message: MessageEvent<string>) => {
      let event: { name?: unknown; detail?: unknown };
      try {
        event = JSON.parse(message.data) as { name?: unknown; detail?: unknown };
      } catch {
        return;
      }
      if (typeof event?.name === 'string') window.dispatchEvent(new CustomEvent(event.name, { detail: event.detail }));
    };
    setTimeout(resolve, 5000);
  });
  return eventStream;
}

if (shellMode === 'browser') void openEventStream();


function isPlacedFailure(value: unknown): value is { message: string; offset: number } {
  if (typeof value !== 'object' || value === null) return false;
  const { message, offset } = value as Record<string, unknown>;
  return typeof message === 'string' && typeof offset === 'number';
}

async function post<T>(url: string, args: object): Promise<T> {
  if (shellMode === 'browser') await openEventStream();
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

// ---- The wire contract: every command with its arguments and result, every event with its payload. The
// core declares the same in its command table (src/invoke/commands.cpp) and src/core/events.h; the contract
// test (tests/wire-contract) sends what the UI builds to the real core.

/** A filter of a page request: the core compares `column` with the SQL string literal `value`. */
export interface Filter {
  column: string;
  /** one of =, <>, LIKE, <, > */
  operator: string;
  /** an SQL string literal: text in single quotes, every quote inside doubled */
  value: string;
}

export interface SelectArgs {
  table: string;
  columns: string[];
  offset: number;
  limit: number;
  order: Record<string, string>;
  filters: Filter[];
  /** rows where a requested column contains this text (ASCII case ignored, % and _ literal); absent: none */
  search?: string;
  /**
   * true: when the page alone does not tell how many rows pass the filters and the search, the answer's
   * `matched` is null and `invoke_count` counts them; absent or false: `matched` is always counted (a pass over
   * the sheet when the page does not tell)
   */
  countLater?: boolean;
}

/** The rows of a sheet that pass filters and a search, counted on a worker and reported with emit-count. */
export interface CountArgs {
  table: string;
  /** the columns the search looks in, as in `SelectArgs` */
  columns: string[];
  filters: Filter[];
  search?: string;
}

/** A count going on (`done` false, `matched` so far), finished, or failed (`error`, with `done` true). */
export interface CountEventPayload {
  /** the id `invoke_count` answered */
  count: number;
  table: string;
  matched: number;
  done: boolean;
  error?: string;
}

export interface SheetInfoResult {
  total: number;
  columns: string[];
  /** the texts of the sheet's header row, one per column of `columns`; absent when it has none */
  header?: string[];
  /** the sheet has no header row and its first row looks like column names; absent when not */
  headerLikely?: boolean;
  /** for each column asked about with `forms`: the forms (number, date) that some row's cell has */
  forms?: Record<string, Array<'real' | 'date'>>;
}

/** The failure of `invoke_open` for a file that does not look like text (sent again with `binary`, it loads). */
export const NOT_TEXT_FILE = 'テキストファイルではないようです';

export interface SheetSelectResult {
  total: number;
  data: string[][];
  ids: number[];
  ordinals: number[];
  /**
   * live rows that pass the filters and the search (the total when there are none); null only when `countLater`
   * was asked for and the page did not tell
   */
  matched: number | null;
}

/**
 * Cells of a selection counted and summed by the status bar's rule: every cell, those that are numbers, and
 * their sum in row order (a sum that is not finite comes as the text Number() reads: "Infinity", "NaN").
 */
export interface SelectionSums {
  cells: number;
  numbers: number;
  sum: number | string;
}

export interface ExportArgs {
  filename: string;
  table: string;
  columns: string[];
  limit: number;
  offset: number;
  encoding?: string;
  lineEnding?: string;
  quoteAll?: boolean;
  bom?: boolean;
  all?: boolean;
  escapeNewline?: boolean;
  /** the view's page when `all` is off (as in invoke_select); absent: the sheet's own order, every row */
  order?: Record<string, string>;
  filters?: Filter[];
  search?: string;
}

export interface QueryConsoleArgs {
  /** one SQL statement, sent unchanged */
  query: string;
  /** true: the first row of the answer holds the result's column names (also when it has no rows) */
  columns?: boolean;
  /** given: at most this many rows come back, with the total, as `QueryConsoleRows` */
  limit?: number;
  /**
   * true: the answer (a `QueryConsoleRows`) also says what the statement did, and a failure that SQLite places in
   * the text rejects with a `SqlFailure`
   */
  outcome?: boolean;
}

/** The answer of `invoke_query_console` when a `limit` or the `outcome` was asked for. */
export interface QueryConsoleRows {
  /** the names row first when asked for, then the first rows of the result */
  rows: string[][];
  /** the rows the statement yielded, sent or not */
  total: number;
  /** with `outcome`: the statement's kind in upper case ("SELECT", "UPDATE", "CREATE TABLE"; "" for no statement) */
  kind?: string;
  /** with `outcome`: the rows an INSERT, REPLACE, UPDATE or DELETE changed (SQLite's count); null for other kinds */
  changes?: number | null;
}

type NoArgs = Record<string, never>;

export interface Commands {
  invoke_init: { args: NoArgs; result: string[] };
  /** `binary`: load the file even when it does not look like text */
  invoke_open: { args: { file: string; binary?: boolean }; result: string };
  invoke_create_sheet: { args: { column: number; record: number }; result: string };
  /** `forms`: cell columns whose forms to report (see `SheetInfoResult.forms`) */
  invoke_info: { args: { table: string; forms?: string[] }; result: SheetInfoResult };
  invoke_select: { args: SelectArgs; result: SheetSelectResult };
  /** the status bar's statistics of `columns` over the page rows `offset`..`offset + limit - 1` */
  invoke_selection_stats: { args: SelectArgs; result: SelectionSums };
  invoke_update: { args: { table: string; list: string[] }; result: null };
  invoke_remove: { args: { table: string }; result: null };
  invoke_export: { args: ExportArgs; result: null };
  invoke_to_file_base: { args: { file: string }; result: null };
  invoke_to_memory_base: { args: NoArgs; result: null };
  invoke_table_name_change: { args: { old: string; new: string }; result: null };
  /** every row as a plain list without `limit` and `outcome`; `QueryConsoleRows` with either */
  invoke_query_console: { args: QueryConsoleArgs; result: string[][] | QueryConsoleRows };
  /** stops the console's running statement (it fails with "interrupted"); true when one was running */
  invoke_interrupt_query: { args: NoArgs; result: boolean };
  /** starts counting on a worker (a newer count of the same sheet stops it); answers the count's id */
  invoke_count: { args: CountArgs; result: number };
  /** stops a count; true when it was still running (it then sends nothing more) */
  invoke_cancel_count: { args: { count: number }; result: boolean };
}

export type CommandName = keyof Commands;

/** An import or a new sheet failed (`table`), or an export did (`file`). */
export type ErrorEventPayload = { table: string; message: string } | { file: string; message: string };

export interface Events {
  /** a sheet is complete in the database: its table name */
  'emit-open': string;
  /** an import committed its first batch */
  'emit-first': null;
  /** an export file is complete */
  'emit-finish': null;
  'emit-error': ErrorEventPayload;
  /** a count started by `invoke_count` grew, ended or failed */
  'emit-count': CountEventPayload;
  /** a statement of the query console took the database (true) or let it go (false) */
  'emit-query': boolean;
  /** files dropped on the main window, absolute paths in the order given */
  'file-drop': string[];
}

/** Calls a core command with its arguments keyed by parameter name; resolves with the command's JSON result. */
export function invoke<C extends CommandName>(
  command: C,
  ...args: Commands[C]['args'] extends NoArgs ? [] : [Commands[C]['args']]
): Promise<Commands[C]['result']> {
  return post<Commands[C]['result']>('/ipc/' + command, args[0] ?? {});
}

/** Subscribes to a core event; returns the unsubscribe. */
export function listen<E extends keyof Events>(name: E, handler: (payload: Events[E]) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<Events[E]>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}

/**
 * Files dropped on the main window, as absolute paths in the order given; returns the unsubscribe. In the
 * browser the dropped files are uploaded to the serving machine first (those cancelled or failed left out).
 */
export function onFileDrop(handler: (paths: string[]) => void): () => void {
  if (shellMode === 'window') return listen('file-drop', handler);
  const drop = (event: DragEvent) => {
    const files = [...(event.dataTransfer?.files ?? [])];
    if (files.length === 0) return;
    event.preventDefault();
    void Promise.resolve()
      .then(() => pageServices().uploadDropped(files))
      .then((paths) => paths.length > 0 && handler(paths))
      .catch(() => {});
  };
  window.addEventListener('drop', drop);
  return () => window.removeEventListener('drop', drop);
}

// A file dropped anywhere else in a browser tab must not make the browser leave the page to show the file.
if (shellMode === 'browser') {
  const keepPage = (event: DragEvent) => {
    if (event.dataTransfer?.types.includes('Files')) event.preventDefault();
  };
  window.addEventListener('dragover', keepPage);
  window.addEventListener('drop', keepPage);
}

function shellOp<T>(op: string, args: object = {}): Promise<T> {
  return post<T>('/shell/' + op, args);
}

const windowShell = {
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
  /** Whether leaving the page asks the user first; a window's page is never left but with the window. */
  askBeforeLeaving: (_ask: boolean): void => {},
};

// ---- The browser mode's own services.

/** The file dialogs and uploads the page draws itself in the browser (ui/browser registers them). */
export interface PageServices {
  openDialog(options: { multiple: boolean; filters: FileFilter[] }): Promise<null | string | string[]>;
  saveDialog(options: { defaultPath: string; filters: FileFilter[] }): Promise<null | string>;
  /** Uploads files dropped on the page; resolves with their paths on the serving machine. */
  uploadDropped(files: File[]): Promise<string[]>;
}

let pageServicesProvided: PageServices | null = null;

/** Registers the page's own services (null: withdraws them). */
export function providePageServices(services: PageServices | null): void {
  pageServicesProvided = services;
}

function pageServices(): PageServices {
  if (pageServicesProvided === null) throw 'the page has no file dialog yet';
  return pageServicesProvided;
}

/** One entry of a folder of the serving machine. */
export interface FolderEntry {
  name: string;
  path: string;
  folder: boolean;
  /** bytes; null for a folder */
  size: number | null;
}

export interface FolderListing {
  /** the folder, absolute */
  path: string;
  /** its parent, or null at the top */
  parent: string | null;
  /** the serving machine's path separator */
  separator: string;
  /** folders first, then the files that match, each by name */
  entries: FolderEntry[];
  /** when a file's path was asked for: that file (the listing is of its folder) */
  selected?: string;
}

/** An upload on its way: `done` resolves with the file's path on the serving machine. */
export interface Upload {
  done: Promise<string>;
  cancel(): void;
}

/** The text an upload rejects with when it was cancelled. */
export const UPLOAD_CANCELLED = 'cancelled';

export const server = {
  /** A folder of the serving machine (empty: the Documents folder); a file's path lists its folder. */
  listFolder: (path: string, extensions: string[]) => shellOp<FolderListing>('list_folder', { path, extensions }),

  /** Streams a file to the serving machine's temporary folder; `progress` follows the bytes sent. */
  upload(file: File, progress: (sent: number, total: number) => void): Upload {
    const request = new XMLHttpRequest();
    const done = new Promise<string>((resolve, reject) => {
      request.open('POST', '/shell/upload?name=' + encodeURIComponent(file.name));
      request.upload.onprogress = (event) => progress(event.loaded, event.lengthComputable ? event.total : file.size);
      request.onload = () => {
        if (request.status !== 200) return reject(errorText(request.responseText, request.status, request.statusText));
        try {
          resolve(JSON.parse(request.responseText) as string);
        } catch {
          reject('invalid JSON answer from /shell/upload');
        }
      };
      request.onerror = () => reject('アップロードが途切れました');
      request.onabort = () => reject(UPLOAD_CANCELLED);
      request.send(file);
    });
    return { done, cancel: () => request.abort() };
  },

  /** Whether a written file can be downloaded: in a browser, whose user may sit at another machine. */
  offersDownloads: shellMode === 'browser',

  /** The address that downloads a file an export wrote; null in the window, where the file is at hand. */
  downloadAddress: (path: string): string | null =>
    shellMode === 'browser' ? '/shell/download?path=' + encodeURIComponent(path) : null,
};

// Window operations become best-effort tab operations: the tabs this page opened, by label.
const MAIN_LABEL = 'main';
const openedTabs = new Map<string, Window>();

function openTab({ label, url, title }: NewWindow): null {
  if (label === MAIN_LABEL || openedTabs.get(label)?.closed === false) throw `a window labelled ${label} is already open`;
  const tab = window.open(url, label);
  if (tab === null) throw 'the browser did not open a tab (are pop-ups blocked?)';
  openedTabs.set(label, tab);
  // The tab's page shows the index page's title; it gets the window's title once it has loaded.
  const deadline = Date.now() + 10000;
  const timer = setInterval(() => {
    try {
      if (tab.closed || Date.now() > deadline) return clearInterval(timer);
      if (tab.location.href !== 'about:blank' && tab.document.readyState === 'complete') {
        tab.document.title = title;
        clearInterval(timer);
      }
    } catch {
      clearInterval(timer);
    }
  }, 100);
  return null;
}

// The browser asks its own question (its text cannot be chosen) before a reload or a closed tab.
const holdPage = (event: BeforeUnloadEvent) => event.preventDefault();

const browserShell: typeof windowShell = {
  version: () => shellOp<string>('version'),
  setTitle: async (title: string) => {
    document.title = title;
    return null;
  },
  openDialog: async (options) => pageServices().openDialog(options),
  saveDialog: async (options) => pageServices().saveDialog(options),
  documentsDir: () => shellOp<string>('documents_dir'),
  readClipboard: async () => {
    let text: string;
    try {
      text = await navigator.clipboard.readText();
    } catch (err) {
      throw err instanceof Error ? err.message : String(err);
    }
    if (text === '') throw 'the clipboard holds no text';
    return text;
  },
  listWindows: async () => [
    { label: MAIN_LABEL },
    ...[...openedTabs].filter(([, tab]) => !tab.closed).map(([label]) => ({ label })),
  ],
  createWindow: async (window: NewWindow) => openTab(window),
  focusWindow: async (label: string) => {
    const tab = openedTabs.get(label);
    if (!tab || tab.closed) throw `no window labelled ${label}`;
    tab.focus();
    return null;
  },
  askBeforeLeaving: (ask: boolean) => {
    window.removeEventListener('beforeunload', holdPage);
    if (ask) window.addEventListener('beforeunload', holdPage);
  },
};

/** Desktop-shell operations, granted to the main window only (other windows use commands alone). */
export const shell = shellMode === 'browser' ? browserShell : windowShell;
