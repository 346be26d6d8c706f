// The one way the UI reaches the outside: core commands as POST /ipc/<command>, desktop-shell operations as
// POST /shell/<op>, and core events as CustomEvents dispatched on window. No other module knows these paths.
//
// Every failure rejects with the error text (a string), so callers can log or show it as it is; only a call
// that asked the core to place its failure in the caller's SQL text may reject with a `SqlFailure` instead,
// whose String() is that text.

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

function isPlacedFailure(value: unknown): value is { message: string; offset: number } {
  if (typeof value !== 'object' || value === null) return false;
  const { message, offset } = value as Record<string, unknown>;
  return typeof message === 'string' && typeof offset === 'number';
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
  /** live rows that pass the filters and the search (the total when there are none) */
  matched: number;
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
  /** every row as a plain list without `limit` and `outcome`; `QueryConsoleRows` with either */
  invoke_query_console: { args: QueryConsoleArgs; result: string[][] | QueryConsoleRows };
  /** stops the console's running statement (it fails with "interrupted"); true when one was running */
  invoke_interrupt_query: { args: NoArgs; result: boolean };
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
