import { describe, expect, it } from 'vitest';
import { columnCache } from './columnCache';
import { col } from './columnStateFixture';
import { forgetSheet, renameSheetState, viewStateCache } from './viewStateCache';

describe('sheet state lifetime', () => {
  const state = { offset: 2000, pageSize: 1000, shown: { offset: 2000, pageSize: 1000, scroll: { top: 30, left: 0 }, selection: [] } };

  it('moves with a rename and goes with the sheet, together with the column settings', () => {
    viewStateCache.set('Told', state);
    columnCache.set('Told', [col('col_1'), col('col_2')]);
    renameSheetState('Told', 'Tnew');
    expect(viewStateCache.get('Told')).toBeUndefined();
    expect(columnCache.get('Told')).toBeUndefined();
    expect(viewStateCache.get('Tnew')).toEqual(state);
    expect(columnCache.get('Tnew')).toHaveLength(2);

    forgetSheet('Tnew');
    expect(viewStateCache.get('Tnew')).toBeUndefined();
    expect(columnCache.get('Tnew')).toBeUndefined();
  });

  it('leaves other sheets alone', () => {
    viewStateCache.set('Ta', state);
    viewStateCache.set('Tb', { ...state, offset: 0 });
    forgetSheet('Ta');
    renameSheetState('Tnone', 'Tc');
    expect(viewStateCache.get('Tb')?.offset).toBe(0);
    expect(viewStateCache.get('Tc')).toBeUndefined();
  });
});
