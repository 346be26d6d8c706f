// The open-file dialog of the workspace: several files at once, CSV files offered first.

import { shell } from '../transport';

const FILTERS = [
  { name: 'CSVファイル', extensions: ['csv'] },
  { name: 'すべてのファイル', extensions: ['*'] },
];

/** The chosen paths in the order the dialog returned them; empty when the dialog was cancelled. */
export async function chooseFiles(): Promise<string[]> {
  const chosen = await shell.openDialog({ multiple: true, filters: FILTERS });
  if (chosen === null || chosen === undefined) return [];
  return Array.isArray(chosen) ? chosen : [chosen];
}
