// Rules of the new-sheet dialog's two number fields, and the name of a sheet created empty.

export const COLUMN_LIMITS = { min: 1, max: 50, initial: 5 } as const;
export const RECORD_LIMITS = { min: 1, max: 10000, initial: 100 } as const;

/** A field's text as a decimal integer (sign and digits up to the first other character); nothing or 0 is 1. */
export function parseCount(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) || n === 0 ? 1 : n;
}

export function canCreate(columns: number, records: number): boolean {
  return (
    columns >= COLUMN_LIMITS.min && columns <= COLUMN_LIMITS.max && records >= RECORD_LIMITS.min && records <= RECORD_LIMITS.max
  );
}

export function newSheetName(columns: number, records: number): string {
  return `新しいシート (${columns}列×${records}行)`;
}
