import { describe, expect, it } from 'vitest';
import { pageMove, sheetKey } from './pageKeys';

describe('pageMove', () => {
  const keys = (code: string, mods: { altKey?: boolean; ctrlKey?: boolean; shiftKey?: boolean; metaKey?: boolean }) => ({
    code,
    altKey: false,
    ctrlKey: false,
    shiftKey: false,
    metaKey: false,
    ...mods,
  });
  it.each([
    ['ArrowLeft', { altKey: true }, 'previous'],
    ['ArrowRight', { altKey: true }, 'next'],
    ['Home', { altKey: true }, 'first'],
    ['End', { altKey: true }, 'last'],
    ['ArrowRight', {}, null],
    ['ArrowRight', { altKey: true, shiftKey: true }, null],
    ['ArrowRight', { altKey: true, ctrlKey: true }, null],
    ['KeyA', { altKey: true }, null],
  ])('%s %j -> %s', (code, mods, expected) => {
    expect(pageMove(keys(code, mods))).toBe(expected);
  });
});

describe('sheetKey', () => {
  const press = (code: string, mods: Partial<Record<'altKey' | 'ctrlKey' | 'shiftKey' | 'metaKey', boolean>> = {}) => ({
    code,
    altKey: false,
    ctrlKey: false,
    shiftKey: false,
    metaKey: false,
    ...mods,
  });
  it.each([
    [press('KeyS', { ctrlKey: true }), { kind: 'commit' }],
    [press('KeyF', { ctrlKey: true }), { kind: 'search' }],
    [press('End', { altKey: true }), { kind: 'page', move: 'last' }],
    [press('KeyS', { ctrlKey: true, shiftKey: true }), null],
    [press('KeyF', { ctrlKey: true, altKey: true }), null],
    [press('KeyS'), null],
  ])('%j -> %j', (event, expected) => {
    expect(sheetKey(event)).toEqual(expected);
  });
});
