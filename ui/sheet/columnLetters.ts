// Spreadsheet-style letters of a column position: A … Z, AA … ZZ, AAA … (0-based position).

const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

export function columnLetters(position: number): string {
  let text = '';
  for (let n = position; n >= 0; n = Math.floor(n / 26) - 1) {
    text = LETTERS[n % 26] + text;
  }
  return text;
}
