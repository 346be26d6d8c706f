import { describe, expect, it } from 'vitest';
import { fitText, headerPlaces, ICON_SIZE } from './headerDecoration';

// Each character 7 px wide, the ellipsis too.
const measure = (s: string) => [...s].length * 7;

describe('fitText', () => {
  it.each([
    ['商品名', 100, '商品名'],
    ['abcdefghij', 70, 'abcdefghij'],
    ['abcdefghij', 69, 'abcdefgh…'],
    ['abcdefghij', 14, 'a…'],
    ['abcdefghij', 7, '…'],
    ['abcdefghij', 3, ''],
    ['', 0, ''],
  ])('%s in %i px -> %s', (text, width, shown) => {
    expect(fitText(text, width, measure)).toBe(shown);
    expect(measure(fitText(text, width, measure))).toBeLessThanOrEqual(Math.max(width, 0));
  });
});

describe('headerPlaces', () => {
  // The grid's menu zone is the rightmost 30 px of the header.
  const header = (x: number, width: number) => ({
    rect: { x, y: 0, width, height: 30 },
    menu: { x: x + width - 30, y: 0, width: 30, height: 30 },
  });

  it.each([
    [150, true],
    [150, false],
    [60, true],
    [50, true],
    [40, true],
  ])('at %i px (sorted: %s) the icons stay whole inside the header and the name never runs under them', (width, sorted) => {
    const { rect, menu } = header(100, width);
    const p = headerPlaces(rect, menu, sorted);
    expect(p.filterX).toBeGreaterThanOrEqual(menu.x);
    expect(p.filterX + ICON_SIZE).toBeLessThanOrEqual(rect.x + rect.width);
    const firstIcon = p.sortX ?? p.filterX;
    if (p.sortX !== null) {
      expect(p.sortX + ICON_SIZE).toBeLessThanOrEqual(p.filterX);
      expect(p.sortX).toBeGreaterThanOrEqual(rect.x);
    }
    if (p.nameWidth > 0) expect(p.nameX + p.nameWidth).toBeLessThan(firstIcon);
    expect(p.nameWidth).toBeGreaterThanOrEqual(0);
  });

  it('leaves a 150 px header most of its width for the name', () => {
    const { rect, menu } = header(0, 150);
    expect(headerPlaces(rect, menu, true).nameWidth).toBeGreaterThan(80);
    expect(headerPlaces(rect, menu, false).nameWidth).toBeGreaterThan(100);
  });
});
