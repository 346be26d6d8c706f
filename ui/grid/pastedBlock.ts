// The block of cells a paste writes, by Ctrl+V or by the menu alike, read from the clipboard's text as
// spreadsheet programs and this grid's own copy write it: lines end in LF or CR LF, cells are split at tabs,
// and a cell holding a tab, a line break or a double quote stands between double quotes with every quote
// inside doubled. A line break at the very end closes the last line rather than opening an empty one. A cell
// that opens a quote it does not close right before a tab or a line end is taken as plain text.
// An empty line inside the text is a row whose one cell is empty, as a spreadsheet reads it back: dropping
// it would move every later row of the block up by one, away from the rows it was copied beside.

// One cell at the reading position: quoted, or plain up to the next tab or line end.
const CELL = /"((?:[^"]|"")*)"(?=\t|\r?\n|$)|([^\t\n]*?)(?=\t|\r?\n|$)/y;

export function pastedBlock(text: string): string[][] {
  const lines: string[][] = [];
  if (text === '') return lines;
  let line: string[] = [];
  let at = 0;
  for (;;) {
    CELL.lastIndex = at;
    const match = CELL.exec(text)!;
    line.push(match[1] !== undefined ? match[1].replace(/""/g, '"') : match[2]);
    at = CELL.lastIndex;
    if (at < text.length && text[at] === '\t') {
      at++;
      continue;
    }
    lines.push(line);
    line = [];
    if (at >= text.length) return lines;
    at += text[at] === '\r' ? 2 : 1;
    if (at >= text.length) return lines;
  }
}

/** The cells of the pasted block, placed from `anchor` (its top-left cell). */
export function pastedCells(text: string, anchor: { row: number; col: number }): { row: number; col: number; value: string }[] {
  return pastedBlock(text).flatMap((line, i) => line.map((value, j) => ({ row: anchor.row + i, col: anchor.col + j, value })));
}
