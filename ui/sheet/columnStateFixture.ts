// A ColumnState for tests: shown, 150 px wide, named after its origin, with `extra` on top.
import type { ColumnState } from './columnState';

export const col = (origin: string, extra: Partial<ColumnState> = {}): ColumnState => ({
  origin,
  name: origin,
  index: 0,
  shown: true,
  width: 150,
  ...extra,
});
