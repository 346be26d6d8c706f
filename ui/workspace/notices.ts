// The workspace's notices in the bottom-right corner beside the loading notices: one per export while its
// file is written, and failures the user must hear about (an export that could not start or failed in the
// core, a storage switch that failed). A running export's notice goes with the export's end (in a browser,
// where the file is on the serving machine, it stays to offer the file for download until closed); a
// failure stays until closed.
//
// The core's emit-finish does not say which export ended, and exports may end in any order. Running notices
// all look alike, so an end closes the oldest running one; a failure names its file and turns that file's
// running notice into the failure (or, when an end already took that one, another running notice, so the
// number of running notices always matches the exports still running).

export type Notice =
  | { id: number; kind: 'export'; file: string }
  | { id: number; kind: 'exported'; file: string }
  | { id: number; kind: 'failure'; title: string; message: string; file?: string };

export const EXPORT_FAILED_TITLE = 'エクスポートに失敗しました';
export const SWITCH_FAILED_TITLE = '動作モードの切り替えに失敗しました';

export function exportStarted(notices: readonly Notice[], id: number, file: string): Notice[] {
  return [...notices, { id, kind: 'export', file }];
}

/** An export's file is complete: the oldest running notice goes, or, with `offerFile`, says the file is ready. */
export function exportFinished(notices: readonly Notice[], offerFile = false): Notice[] {
  const at = notices.findIndex((n) => n.kind === 'export');
  if (at < 0) return [...notices];
  if (!offerFile) return notices.filter((_, i) => i !== at);
  const { id, file } = notices[at] as Extract<Notice, { kind: 'export' }>;
  return notices.map((n, i) => (i === at ? { id, kind: 'exported', file } : n));
}

/** The export to `file` failed in the core: its running notice (another if it is gone) says why. */
export function exportFailed(notices: readonly Notice[], file: string, message: string): Notice[] {
  let at = notices.findIndex((n) => n.kind === 'export' && n.file === file);
  if (at < 0) at = notices.findIndex((n) => n.kind === 'export');
  if (at < 0) return [...notices];
  return notices.map((n, i) => (i === at ? { id: n.id, kind: 'failure', title: EXPORT_FAILED_TITLE, message, file } : n));
}

/** Notice `id` becomes a failure (an export the core refused to start), or a new failure is added. */
export function failed(notices: readonly Notice[], id: number, title: string, message: string, file?: string): Notice[] {
  const failure: Notice = file === undefined ? { id, kind: 'failure', title, message } : { id, kind: 'failure', title, message, file };
  return notices.some((n) => n.id === id) ? notices.map((n) => (n.id === id ? failure : n)) : [...notices, failure];
}

export function closeNotice(notices: readonly Notice[], id: number): Notice[] {
  return notices.filter((n) => n.id !== id);
}
