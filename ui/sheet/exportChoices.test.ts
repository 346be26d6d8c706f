import { describe, expect, it } from 'vitest';
import type { SelectArgs } from '../transport';
import { exportArgs, exportResult, INITIAL_EXPORT_CHOICES, type ExportChoices } from './exportChoices';

const choices = (change: Partial<ExportChoices>): ExportChoices => ({ ...INITIAL_EXPORT_CHOICES, ...change });

describe('exportResult', () => {
  it.each([
    ['UTF-8 keeps the BOM switch on', choices({}), true],
    ['UTF-8 keeps the BOM switch off', choices({ bom: false }), false],
    ['Shift-JIS never writes a BOM, whatever the hidden switch holds', choices({ encoding: 'Shift-JIS' }), false],
    ['EUC-JP never writes a BOM', choices({ encoding: 'EUC-JP' }), false],
  ])('%s', (_name, given, bom) => {
    expect(exportResult(given)).toEqual({ ...given, bom });
  });

  it('leaves the choices themselves as they were, so UTF-8 shows the switch in its earlier position', () => {
    const given = choices({ encoding: 'Shift-JIS' });
    exportResult(given);
    expect(given.bom).toBe(true);
  });
});

describe('exportArgs', () => {
  const page: SelectArgs = {
    table: 'Tabc',
    columns: ['col_3', 'col_1'],
    offset: 1000,
    limit: 1000,
    order: { col_1_real: 'desc' },
    filters: [{ column: 'col_3', operator: 'LIKE', value: "'%x%'" }],
  };
  const common = {
    filename: '/tmp/out.csv',
    table: 'Tabc',
    columns: ['col_3', 'col_1'],
    limit: 1000,
    offset: 1000,
    encoding: 'UTF-8',
    lineEnding: '\\n',
    quoteAll: false,
    bom: true,
    escapeNewline: true,
  };
  const result = exportResult(choices({ lineEnding: '\\n', quoteAll: false, escapeNewline: true }));

  it.each([
    ['all rows: no view conditions', { ...result, all: true }, page, { ...common, all: true }],
    [
      'the page on screen: its sort and filters',
      { ...result, all: false },
      page,
      { ...common, all: false, order: page.order, filters: page.filters },
    ],
    [
      'the page on screen with a search',
      { ...result, all: false },
      { ...page, search: '50%' },
      { ...common, all: false, order: page.order, filters: page.filters, search: '50%' },
    ],
  ])('%s', (_name, given, view, expected) => {
    expect(exportArgs(view, given, '/tmp/out.csv')).toEqual(expected);
  });
});
