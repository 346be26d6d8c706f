// The cells a paste from the menu writes: the clipboard's text cut into lines (CR LF or LF; empty lines
// dropped) and each line into values at tabs, placed from the cell where the last selection was started.
// Quotes are not interpreted.

export interface CellWriteAt {
  row: number;
  col: number;
  value: string;
}

export function clipboardCells(text: string, anchor: { row: number; col: number }): CellWriteAt[] {
  const lines = text.split(/\r?\n/).filter((line) => line !== '');
  return lines.flatMap((line, i) => line.split('\t').map((value, j) => ({ row: anchor.row + i, col: anchor.col + j, value })));
}
