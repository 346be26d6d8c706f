import { describe, expect, it } from 'vitest';
import { completionSchema } from './completionSchema';

describe('completion schema', () => {
  it('offers every table with its cell columns only, in the order given', () => {
    const rows = [
      ['Tabc12345', 'id'],
      ['Tabc12345', 'ordinal'],
      ['Tabc12345', 'col_1'],
      ['Tabc12345', 'col_1_real'],
      ['Tabc12345', 'col_1_date'],
      ['Tabc12345', 'col_2'],
      ['Tabc12345', 'deleted_at'],
      ['mine', 'name'],
      ['only_fixed', 'id'],
    ];
    expect(completionSchema(rows)).toEqual({ Tabc12345: ['col_1', 'col_2'], mine: ['name'], only_fixed: [] });
  });
});
