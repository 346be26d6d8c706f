// Moving the database between memory and a file: to a file, the save dialog (in the Documents folder,
// SQLite files) picks it first; back to memory needs no question. The outcome says whether the mode changed;
// a failed switch carries the core's message and leaves the mode as it was.

import { invoke, shell } from '../transport';

export type SwitchOutcome = { kind: 'switched' } | { kind: 'cancelled' } | { kind: 'failed'; message: string };

const SQLITE_FILTER = [{ name: 'SQLiteファイル', extensions: ['sqlite'] }];

/** `toFile`: true moves the database into a file, false back into memory. */
export async function switchStorage(toFile: boolean): Promise<SwitchOutcome> {
  let file: string | null = null;
  if (toFile) {
    try {
      const folder = await shell.documentsDir();
      file = await shell.saveDialog({ defaultPath: folder, filters: SQLITE_FILTER });
    } catch {
      return { kind: 'cancelled' };
    }
    if (typeof file !== 'string' || file === '') return { kind: 'cancelled' };
  }
  try {
    if (file !== null) await invoke('invoke_to_file_base', { file });
    else await invoke('invoke_to_memory_base');
    return { kind: 'switched' };
  } catch (err) {
    return { kind: 'failed', message: String(err) };
  }
}
