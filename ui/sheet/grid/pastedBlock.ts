// The block of cells a keyboard paste (Ctrl+V) writes, read from the clipboard's text as spreadsheet programs
// and this grid's own copy write it: lines end in LF or CR LF, cells are split at tabs, and a cell holding a
// tab, a line break or a double quote stands between double quotes with every quote inside doubled. A line
// break at the very end closes the last line rather than opening an empty one. A cell that opens a quote it
// does not close right before a tab or a line end is taken as plain text.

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
