import { describe, expect, it } from 'vitest';
import { needsLargePageWarning } from './largePage';

describe('needsLargePageWarning', () => {
  it.each([
    [0, 200001, true],
    [0, 200000, false],
    [0, 12, false],
    [50000, 1000000, false],
    [1000, 1000000, false],
  ])('page size %i of %i rows -> %s', (size, total, warn) => {
    expect(needsLargePageWarning(size, total)).toBe(warn);
  });
});
