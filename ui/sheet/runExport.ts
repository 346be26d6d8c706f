// From the export dialog's result to a running export: the save dialog (in the Documents folder, CSV files),
// then invoke_export, with a notice from the moment the export is asked for. The notice is up before the
// call so that an export that ends at once cannot send its end before there is a notice to close; if the
// core refuses to start it, the notice says why instead.

import { invoke, shell, type ExportArgs } from '../transport';
import { EXPORT_FAILED_TITLE, exportStarted, failed } from '../workspace/notices';
import { nextNoticeId, updateNotices } from '../workspace/noticeStore';

const CSV_FILTER = [{ name: 'CSVファイル', extensions: ['csv'] }];

/** `argsFor` builds the arguments for the chosen path. Nothing happens when the dialog is cancelled or fails. */
export async function runExport(argsFor: (filename: string) => ExportArgs): Promise<void> {
  let filename: string | null;
  try {
    const folder = await shell.documentsDir();
    filename = await shell.saveDialog({ defaultPath: folder, filters: CSV_FILTER });
  } catch {
    return;
  }
  if (typeof filename !== 'string' || filename === '') return;
  const id = nextNoticeId();
  updateNotices((latest) => exportStarted(latest, id, filename));
  try {
    await invoke('invoke_export', argsFor(filename));
  } catch (err) {
    updateNotices((latest) => failed(latest, id, EXPORT_FAILED_TITLE, String(err), filename));
  }
}
