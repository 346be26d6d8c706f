// The text a copy puts on the clipboard, as the grid library writes it for the rows it holds: cells joined
// by tabs, rows by line breaks, and a cell holding a tab, a line break or a double quote written between
// double quotes with its quotes doubled. A copy of rows the view had to fetch first gives the same text.

export function copyText(rows: ReadonlyArray<readonly string[]>): string {
  return rows.map((row) => row.map(quoted).join('\t')).join('\n');
}

function quoted(text: string): string {
  return /[\t\n"]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}
