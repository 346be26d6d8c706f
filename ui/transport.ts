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
}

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
  /** each row's stored sort key (its `ordinal` column), to place inserted rows between neighbours */
  storedOrdinals: (number | null)[];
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
}

/** The answer of `invoke_query_console` when a `limit` was given. */
export interface QueryConsoleRows {
  /** the names row first when asked for, then the first rows of the result */
  rows: string[][];
  /** the rows the statement yielded, sent or not */
  total: number;
}

type NoArgs = Record<string, never>;

export interface Commands {
  invoke_init: { args: NoArgs; result: string[] };
  invoke_open: { args: { file: string }; result: string };
  invoke_create_sheet: { args: { column: number; record: number }; result: string };
  invoke_info: { args: { table: string }; result: SheetInfoResult };
  invoke_select: { args: SelectArgs; result: SheetSelectResult };
  invoke_update: { args: { table: string; list: string[] }; result: null };
  invoke_remove: { args: { table: string }; result: null };
  invoke_export: { args: ExportArgs; result: null };
  invoke_to_file_base: { args: { file: string }; result: null };
  invoke_to_memory_base: { args: NoArgs; result: null };
  invoke_table_name_change: { args: { old: string; new: string }; result: null };
  /** every row as a plain list without `limit`; `QueryConsoleRows` with it */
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

/** Files dropped on the main window, as absolute paths in the order given; returns the unsubscribe. */
export function onFileDrop(handler: (paths: string[]) => void): () => void {
  return listen('file-drop', handler);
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
