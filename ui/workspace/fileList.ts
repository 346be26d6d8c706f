// The workspace's list of open sheets and which of them is on screen. Command results and events arrive in
// any order, so every change here is a function of the latest state that returns a new state.

/** One open sheet, as the UI knows it. */
export interface FileEntry {
  /** name of the sheet table in the core; identifies the sheet everywhere in the UI */
  table: string;
  /** display name: the file's base name, or the description of a sheet created empty */
  name: string;
  /** the full path as it was opened; empty for a sheet created empty */
  path: string;
  /** "error": the core gave up loading the file; the rows committed before stay viewable */
  status: 'loading' | 'loaded' | 'error';
  /** why loading failed, with status "error" */
  message?: string;
}

export interface OpenSheets {
  files: FileEntry[];
  /** table of the sheet on screen; null only while no sheet is open */
  active: string | null;
}

/** Last piece of a path, taking backslashes as separators too; a path ending in a separator gives "". */
export function baseName(path: string): string {
  const pieces = path.replace(/\\/g, '/').split('/');
  return pieces[pieces.length - 1];
}

/** Keeps the active sheet one of the open ones: when it is gone, the first sheet takes its place. */
export function withActiveRule(sheets: OpenSheets): OpenSheets {
  const { files, active } = sheets;
  if (files.length === 0) return active === null ? sheets : { files, active: null };
  if (active !== null && files.some((f) => f.table === active)) return sheets;
  return { files, active: files[0].table };
}

/** Applies a change of the list, then the active-sheet rule. */
export function updateList(sheets: OpenSheets, change: (files: FileEntry[]) => FileEntry[]): OpenSheets {
  return withActiveRule({ files: change(sheets.files), active: sheets.active });
}

/** Appends a newly opened sheet; it becomes active only when no sheet is. */
export function appendSheet(sheets: OpenSheets, entry: FileEntry): OpenSheets {
  return withActiveRule({ files: [...sheets.files, entry], active: sheets.active ?? entry.table });
}

/** Makes a sheet active (the rule still applies if it is not open). */
export function activate(sheets: OpenSheets, table: string): OpenSheets {
  return withActiveRule({ files: sheets.files, active: table });
}

/** The next (step 1) or previous (step -1) sheet becomes active, going round at the ends of the list. */
export function switchSheet(sheets: OpenSheets, step: 1 | -1): OpenSheets {
  const { files, active } = sheets;
  if (files.length < 2) return sheets;
  const at = Math.max(0, files.findIndex((f) => f.table === active));
  return activate(sheets, files[(at + step + files.length) % files.length].table);
}

/**
 * The sheet is complete in the core: its entry is replaced by a new loaded record, also when it was already
 * loaded (a sheet created empty), so that its view reads the finished sheet again. An unknown table, or a
 * sheet whose loading failed, changes nothing.
 */
export function markLoaded(files: FileEntry[], table: string): FileEntry[] {
  if (!files.some((f) => f.table === table && f.status !== 'error')) return files;
  return files.map((f) => (f.table === table ? { ...f, status: 'loaded' } : f));
}

/** Loading of the sheet failed: its entry is replaced by one carrying the message. */
export function markFailed(files: FileEntry[], table: string, message: string): FileEntry[] {
  if (!files.some((f) => f.table === table && f.status === 'loading')) return files;
  return files.map((f) => (f.table === table ? { ...f, status: 'error', message } : f));
}

/** The sheet's table got a new name; the sheet stays the active one if it was. */
export function renameSheet(sheets: OpenSheets, oldTable: string, newTable: string): OpenSheets {
  const files = sheets.files.map((f) => (f.table === oldTable ? { ...f, table: newTable } : f));
  return withActiveRule({ files, active: sheets.active === oldTable ? newTable : sheets.active });
}
