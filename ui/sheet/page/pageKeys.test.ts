import { describe, expect, it } from 'vitest';
import { pageMove } from './pageKeys';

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
