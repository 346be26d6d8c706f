// What the console says about a run that failed: a Japanese sentence with SQLite's own words in parentheses,
// as the rest of the program does, and where in the query text the fault lies, for the editor to mark. The
// core places most faults SQLite finds while reading the statement (a byte offset into the text's UTF-8
// form); without it, a "near "X"" in the message places the fault when X occurs once in the text.

/** SQLite's message for a statement that was stopped. */
export const INTERRUPTED_MESSAGE = 'interrupted';

const MULTIPLE_STATEMENTS_MESSAGE = 'Multiple statements provided';

/** The Japanese text of a failed run, SQLite's words in parentheses. */
export function failureText(message: string): string {
  if (message === MULTIPLE_STATEMENTS_MESSAGE) return `一度に実行できる SQL 文は 1 つだけです (${message})`;
  return `SQL の実行に失敗しました (${message})`;
}

/** Where a fault lies in the query text: a range of UTF-16 positions, and its line and column (from 1). */
export interface FaultPlace {
  from: number;
  to: number;
  line: number;
  column: number;
}

/** The position in `text` that `bytes` bytes of its UTF-8 form lead to (never inside a character). */
export function positionOfByte(text: string, bytes: number): number {
  let seen = 0;
  let at = 0;
  for (const char of text) {
    if (seen >= bytes) break;
    const code = char.codePointAt(0) ?? 0;
    seen += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    at += char.length;
  }
  return at;
}

const WORD = /[\p{L}\p{N}_$]/u;

/** The end of the token that starts at `from`: a word, a quoted name or text, or one character. */
function tokenEnd(text: string, from: number): number {
  if (from >= text.length) return from;
  const first = text[from];
  const close = first === '[' ? ']' : first;
  if (`'"\``.includes(first) || first === '[') {
    const end = text.indexOf(close, from + 1);
    return end < 0 ? text.length : end + 1;
  }
  let end = from;
  while (end < text.length && WORD.test(text[end])) end++;
  return end > from ? end : from + 1;
}

/**
 * Where the fault of a failed run of `query` lies: at the core's byte offset when it gave one, else at the token
 * a "near "X"" in the message names when X occurs exactly once; null when neither says.
 */
export function faultPlace(query: string, message: string, offset: number | null): FaultPlace | null {
  const near = /near "((?:[^"]|"")*)"/.exec(message)?.[1].replace(/""/g, '"');
  let from: number;
  let to: number;
  if (offset !== null) {
    from = positionOfByte(query, offset);
    to = near !== undefined && query.startsWith(near, from) ? from + near.length : tokenEnd(query, from);
  } else if (near !== undefined && near !== '' && query.indexOf(near) >= 0 && query.indexOf(near) === query.lastIndexOf(near)) {
    from = query.indexOf(near);
    to = from + near.length;
  } else {
    return null;
  }
  // A fault at the very end (an unfinished statement) marks the last character.
  if (from >= query.length) {
    from = Math.max(0, query.length - 1);
    to = query.length;
  }
  const before = query.slice(0, from);
  const lineStart = before.lastIndexOf('\n') + 1;
  return { from, to, line: before.split('\n').length, column: from - lineStart + 1 };
}

/** "2 行目 5 列目": where the fault lies, as the failure message says it. */
export function placeText(place: FaultPlace): string {
  return `${place.line} 行目 ${place.column} 列目`;
}
