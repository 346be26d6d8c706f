// The export dialog's choices and what the sheet view sends for them. The choices live as long as the sheet
// view, so the dialog opens the way it was left, also after キャンセル. Line endings travel in their
// backslash form ("\r\n" as four characters), as the core reads them. With 全件出力 off the file holds the
// page on screen: the same columns, sort, filters, search and window as the view's page request.

import type { ExportArgs, SelectArgs } from '../transport';

export type ExportEncoding = 'UTF-8' | 'Shift-JIS' | 'EUC-JP';
export type LineEnding = '\\r\\n' | '\\n' | '\\r';

export interface ExportChoices {
  encoding: ExportEncoding;
  /** the BOM switch; it only counts while UTF-8 is chosen */
  bom: boolean;
  quoteAll: boolean;
  escapeNewline: boolean;
  lineEnding: LineEnding;
  all: boolean;
}

/** What the dialog hands to the sheet view: the choices with `bom` false for the encodings other than UTF-8. */
export type ExportResult = ExportChoices;

export const INITIAL_EXPORT_CHOICES: ExportChoices = {
  encoding: 'UTF-8',
  bom: true,
  quoteAll: true,
  escapeNewline: false,
  lineEnding: '\\r\\n',
  all: true,
};

export const ENCODING_OPTIONS: ReadonlyArray<{ value: ExportEncoding; label: string }> = [
  { value: 'UTF-8', label: 'UTF-8 (推奨)' },
  { value: 'Shift-JIS', label: 'Shift_JIS' },
  { value: 'EUC-JP', label: 'EUC-JP' },
];

export const LINE_ENDING_OPTIONS: ReadonlyArray<{ value: LineEnding; label: string }> = [
  { value: '\\r\\n', label: 'CRLF (\\r\\n) - Windows' },
  { value: '\\n', label: 'LF (\\n) - Unix/Linux' },
  { value: '\\r', label: 'CR (\\r) - Mac Classic' },
];

export function exportResult(choices: ExportChoices): ExportResult {
  return { ...choices, bom: choices.encoding === 'UTF-8' && choices.bom };
}

/** The arguments of invoke_export for the view's page request `page`, the dialog's result and the chosen file. */
export function exportArgs(page: SelectArgs, result: ExportResult, filename: string): ExportArgs {
  const args: ExportArgs = {
    filename,
    table: page.table,
    columns: page.columns,
    limit: page.limit,
    offset: page.offset,
    encoding: result.encoding,
    lineEnding: result.lineEnding,
    quoteAll: result.quoteAll,
    bom: result.bom,
    all: result.all,
    escapeNewline: result.escapeNewline,
  };
  if (result.all) return args;
  const view: ExportArgs = { ...args, order: page.order, filters: page.filters };
  if (page.search !== undefined) view.search = page.search;
  return view;
}
