// What the console sends to the core and how it reads the answer. The console asks for the column names and
// for a bounded answer: a result of a million rows would cost the core, the bridge and this window hundreds
// of megabytes and seconds of a frozen page, so only its first rows come, with the number it holds.

import type { QueryConsoleArgs, QueryConsoleRows } from '../transport';

/** Rows of one result that reach the console at most (the core also stops at an answer of 16 MB). */
export const RESULT_ROW_LIMIT = 100_000;

/** Empty or only white space: nothing to run. */
export function isBlankQuery(text: string): boolean {
  return text.trim() === '';
}

/** The arguments of one run: the editor's whole text, unchanged. */
export function consoleArgs(query: string): QueryConsoleArgs {
  return { query, columns: true, limit: RESULT_ROW_LIMIT };
}

/** One result as the console holds it. */
export interface QueryResult {
  /** the column names, in the statement's order */
  columns: string[];
  /** the rows received (the first `rows.length` of `total`); the result grid edits them in place */
  rows: string[][];
  /** the rows the statement yielded */
  total: number;
}

/** The answer to `consoleArgs`, as a result. A plain list (an answer without bounds) is read the same way. */
export function readAnswer(answer: string[][] | QueryConsoleRows): QueryResult {
  const list = Array.isArray(answer) ? answer : answer.rows;
  const [columns = [], ...rows] = list;
  return { columns, rows, total: Array.isArray(answer) ? rows.length : answer.total };
}

/** Whether only the first rows of the result were received. */
export function isCut(result: QueryResult): boolean {
  return result.rows.length < result.total;
}
