import { describe, expect, it } from 'vitest';
import { ROW_HEIGHT } from './gridTheme';
import { draggedHeight, fittedHeight, LINE_HEIGHT, MIN_ROW_HEIGHT, rowBorderAt } from './rowResize';

describe('rowBorderAt', () => {
  it.each([
    ['the bottom edge of row 3', 3, 24, 25, 3],
    ['4 px above it', 3, 21, 25, 3],
    ['the middle of the row', 3, 12, 25, null],
    ['the top edge of row 3: the border of row 2', 3, 1, 25, 2],
    ['the top edge of the first row: no border above it', 0, 1, 25, null],
    ['the bottom of a tall row', 5, 60, 63, 5],
  ])('%s', (_what, row, y, height, border) => {
    expect(rowBorderAt(row, y, height)).toBe(border);
  });
});

describe('heights', () => {
  it('follows a drag, never below the smallest height', () => {
    expect(draggedHeight(25, 40.4)).toBe(65);
    expect(draggedHeight(25, -100)).toBe(MIN_ROW_HEIGHT);
  });

  it('fits the row to the most lines of its cells', () => {
    expect(fittedHeight(['a', 'b'])).toBe(ROW_HEIGHT);
    expect(fittedHeight(['a\nb\nc', 'x\ny', ''])).toBe(ROW_HEIGHT + 2 * LINE_HEIGHT);
    expect(fittedHeight([])).toBe(ROW_HEIGHT);
  });
});
