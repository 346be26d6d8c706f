// Rules of the new-sheet dialog's two number fields, and the name of a sheet created empty. A field keeps
// the text the user types; only creating reads it as a count and brings it within the field's limits.

export interface CountLimits {
  min: number;
  max: number;
  initial: number;
}

export const COLUMN_LIMITS: CountLimits = { min: 1, max: 50, initial: 5 };
export const RECORD_LIMITS: CountLimits = { min: 1, max: 10000, initial: 100 };

/** A field's text as a decimal integer (sign and digits up to the first other character); null without one. */
export function readCount(text: string): number | null {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? null : n;
}

/** What creating makes of a field's text: the count brought within the limits, or null without a count. */
export function countToCreate(text: string, limits: CountLimits): number | null {
  const n = readCount(text);
  return n === null ? null : Math.min(limits.max, Math.max(limits.min, n));
}

/** Whether the text is a count within the limits (otherwise the field shows it will be changed). */
export function withinLimits(text: string, limits: CountLimits): boolean {
  const n = readCount(text);
  return n !== null && n >= limits.min && n <= limits.max;
}

export function newSheetName(columns: number, records: number): string {
  return `新しいシート (${columns}列×${records}行)`;
}
