// The number form and the date form of a cell text the user typed, as they are written beside the text so
// that a sort or filter by number or by date places the edited cell right.
//
// The number form of an edit differs from the import's on purpose, and this is the one place that says why.
// The import is strict (src/import/column_typing.h: a sign, digits and one point, nothing around them): in a
// file, "12abc" or " 12" is a code or a label, and a column of such texts must not sort as numbers. An edit
// is lenient: the leading number of the text counts ("12abc" is 12), as a user who types "3.5 kg" into a
// cell expects. tests/unit/import/number_form_cases.json holds both answers for the same texts and is
// checked against the core and this module. The date form is exactly the import's, so an edited date sorts
// among imported ones; the cases in tests/unit/import/date_form_cases.json are checked against both.

/** The longest leading decimal number after white space: sign, digits and point, exponent. */
const LEADING_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

/**
 * The number form of an edited cell as an SQL number literal, or null when the text does not start with a
 * number. Written in the shortest form that reads back as the same double; an overflow is written as a
 * literal SQLite reads as infinity (what the import stores for too large a number).
 */
export function editNumberForm(text: string): string | null {
  const match = LEADING_NUMBER.exec(text.trimStart());
  if (match === null) return null;
  const value = Number(match[0]);
  if (value === Infinity) return '9e999';
  if (value === -Infinity) return '-9e999';
  return String(value);
}

// The white space the import trims around a date: ASCII space and \t to \r, and the Unicode White_Space
// characters beyond ASCII (U+FEFF is not one of them, U+0085 is).
const WS = '\\u0020\\u0009-\\u000D\\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
// A date with hyphens or slashes (the same separator twice) or as 2023年9月8日, then optionally a time with
// or without seconds.
const DATE = new RegExp(
  `^[${WS}]*([0-9]{4})(?:([-/])([0-9]{1,2})\\2([0-9]{1,2})|年([0-9]{1,2})月([0-9]{1,2})日)` +
    `(?:[${WS}]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?[${WS}]*$`,
);

/** Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (any year, also 0 to 99). */
function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const doy = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146097 + doe - 719468;
}

function daysInMonth(year: number, month: number): number {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return month === 2 && leap ? 29 : [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
}

/**
 * The date form of a cell text: "YYYY-MM-DD", "YYYY/MM/DD" or "YYYY年M月D日", optionally followed by
 * "HH:MM" or "HH:MM:SS" (month, day and time parts of one or two digits), between white space, as seconds
 * since 1970-01-01 00:00:00 UTC; null for anything else.
 */
export function dateForm(text: string): number | null {
  const match = DATE.exec(text);
  if (match === null) return null;
  const year = Number(match[1]);
  const month = Number(match[3] ?? match[5]);
  const day = Number(match[4] ?? match[6]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  const midnight = daysFromCivil(year, month, day) * 86400;
  if (match[7] === undefined) return midnight;
  const [hour, minute, second] = [7, 8, 9].map((i) => Number(match[i] ?? 0));
  if (hour > 23 || minute > 59 || second > 59) return null;
  return midnight + hour * 3600 + minute * 60 + second;
}
