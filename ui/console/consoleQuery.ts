// What the console sends to the core and how it reads the answer. The console asks for the column names, for
// a bounded answer and for what the statement did: a result of a million rows would cost the core, the bridge
// and this window hundreds of megabytes and seconds of a frozen page, so only its first rows come, with the
// number it holds; a statement that yields no rows says what it did instead (its kind and the rows it changed).

import { formatCount } from '../common/formatCount';
import type { QueryConsoleArgs, QueryConsoleRows } from '../transport';

/** Rows of one result that reach the console at most (the core also stops at an answer of 16 MB). */
export const RESULT_ROW_LIMIT = 100_000;

/** Empty or only white space: nothing to run. */
export function isBlankQuery(text: string): boolean {
  return text.trim() === '';
}

/** The arguments of one run: the editor's whole text, unchanged. */
export function consoleArgs(query: string): QueryConsoleArgs {
  return { query, columns: true, limit: RESULT_ROW_LIMIT, outcome: true };
}

/** One result as the console holds it. */
export interface QueryResult {
  /** the column names, in the statement's order */
  columns: string[];
  /** the rows received (the first `rows.length` of `total`); the result grid edits them in place */
  rows: string[][];
  /** the rows the statement yielded */
  total: number;
  /** the statement's kind in upper case ("UPDATE", "CREATE TABLE"); null when the core did not say */
  kind: string | null;
  /** the rows an INSERT, REPLACE, UPDATE or DELETE changed; null for other kinds or when the core did not say */
  changes: number | null;
}

/** The answer to `consoleArgs`, as a result. A plain list (an answer without bounds) is read the same way. */
export function readAnswer(answer: string[][] | QueryConsoleRows): QueryResult {
  const list = Array.isArray(answer) ? answer : answer.rows;
  const [columns = [], ...rows] = list;
  if (Array.isArray(answer)) return { columns, rows, total: rows.length, kind: null, changes: null };
  return { columns, rows, total: answer.total, kind: answer.kind ?? null, changes: answer.changes ?? null };
}

/** Whether only the first rows of the result were received. */
export function isCut(result: QueryResult): boolean {
  return result.rows.length < result.total;
}

/** A statement without result columns (UPDATE, CREATE, BEGIN...): there is no grid to show, only what it did. */
export function hasNoColumns(result: QueryResult): boolean {
  return result.columns.length === 0;
}

const CHANGE_VERBS: Record<string, string> = {
  INSERT: '挿入しました',
  REPLACE: '挿入または置換しました',
  UPDATE: '更新しました',
  DELETE: '削除しました',
};

/** The short form for a result tab's title: the rows changed ("228行変更"), or that it ran ("完了"). */
export function outcomeBadge(result: Pick<QueryResult, 'kind' | 'changes'>): string {
  return result.changes !== null ? `${formatCount(result.changes)}行変更` : '完了';
}

/**
 * What the statement did, in a sentence: the rows it changed ("228 行を更新しました", "0 行に影響しました") or,
 * for a statement that changes no rows, that it ran ("CREATE TABLE を実行しました"). Null when the core did not
 * say.
 */
export function outcomeText(result: Pick<QueryResult, 'kind' | 'changes'>): string | null {
  const { kind, changes } = result;
  if (kind === null) return null;
  if (changes !== null) {
    const verb = CHANGE_VERBS[kind];
    return changes === 0 || verb === undefined ? `${formatCount(changes)} 行に影響しました` : `${formatCount(changes)} 行を${verb}`;
  }
  return kind === '' ? '実行する文はありませんでした' : `${kind} を実行しました`;
}
