import { describe, expect, it } from 'vitest';
import type { SheetSelectResult } from '../../transport';
import { BLOCK_ROWS, HELD_BLOCKS } from './pageBlocks';
import type { RowShift } from '../../grid/pageRows';
import { fetchPageRows, PageWindow } from './pageWindow';

// A sheet whose row at position p (from 0) has id p + 1 and the one cell "c{p}"; answers wait until handed out.
function sheet() {
  const asked: Array<[number, number]> = [];
  const waiting: Array<() => void> = [];
  const fetchRows = (offset: number, limit: number) => {
    asked.push([offset, limit]);
    const ids = Array.from({ length: limit }, (_, i) => offset + i + 1);
    const answer: SheetSelectResult = {
      total: 1000000,
      matched: 1000000,
      data: ids.map((id) => [`c${id - 1}`]),
      ids,
      ordinals: ids,
    };
    return new Promise<SheetSelectResult>((resolve) => waiting.push(() => resolve(answer)));
  };
  const arrive = async () => {
    while (waiting.length > 0) waiting.shift()!();
    await new Promise((r) => setTimeout(r, 0));
  };
  return { asked, fetchRows, arrive };
}

function windowOn(shifts: RowShift[] = [], edited: number[] = []) {
  const grid = new Map<number, string>();
  const numbers = new Map<number, number>();
  const loading: number[] = [];
  const window = new PageWindow(
    {
      fill: (rows) => rows.forEach((r) => (grid.set(r.row, r.cells[0]), numbers.set(r.row, r.position))),
      drop: (rows) => rows.forEach((r) => (grid.delete(r), numbers.delete(r))),
      shifts: () => shifts,
      editedIds: () => new Set(edited),
    },
    (n) => loading.push(n),
  );
  return { window, grid, numbers, loading };
}

const firstBlock = (rows: number): SheetSelectResult => {
  const ids = Array.from({ length: Math.min(rows, BLOCK_ROWS) }, (_, i) => i + 1);
  return { total: rows, matched: rows, data: ids.map((id) => [`c${id - 1}`]), ids, ordinals: ids };
};

describe('the blocks of a page window', () => {
  it('asks for the blocks in view, once, and lands their rows; every row at the offset of "every row"', async () => {
    const core = sheet();
    const { window, grid, numbers, loading } = windowOn();
    window.start(1, 7000, 0, 1000000, core.fetchRows, firstBlock(1000000));
    window.inView(999990, 999999);
    window.inView(999990, 999999);
    const last = Math.floor(999999 / BLOCK_ROWS);
    expect(core.asked).toEqual([
      [last * BLOCK_ROWS, BLOCK_ROWS],
      [(last - 1) * BLOCK_ROWS, BLOCK_ROWS],
    ]);
    expect(window.blocksOnTheWay()).toBe(2);
    await core.arrive();
    expect([grid.get(999999), numbers.get(999999), grid.get((last - 1) * BLOCK_ROWS)]).toEqual(['c999999', 1000000, `c${(last - 1) * BLOCK_ROWS}`]);
    expect(loading.at(-1)).toBe(0);
  });

  it('lands rows where pending edits moved them', async () => {
    const core = sheet();
    // Two rows put in at the top of the page: page row p now stands at grid row p + 2.
    const { window, grid } = windowOn([{ kind: 'insert', at: 0, count: 2 }]);
    window.start(1, 0, 50000, 50000, core.fetchRows, firstBlock(50000));
    window.inView(BLOCK_ROWS + 2, BLOCK_ROWS + 20);
    expect(core.asked[0]).toEqual([BLOCK_ROWS, BLOCK_ROWS]);
    await core.arrive();
    expect([grid.get(BLOCK_ROWS + 2), grid.get(BLOCK_ROWS + 1)]).toEqual([`c${BLOCK_ROWS}`, undefined]);
  });

  it('drops the answers of a page no longer on screen', async () => {
    const core = sheet();
    const { window, grid } = windowOn();
    window.start(1, 0, 0, 1000000, core.fetchRows, firstBlock(1000000));
    window.inView(500000, 500010);
    window.start(2, 0, 0, 1000000, core.fetchRows, firstBlock(1000000));
    await core.arrive();
    expect(grid.size).toBe(0);
    expect(window.heldBlocks()).toEqual([0]);
  });

  it('holds at most the bound, letting go of the farthest blocks but never one with pending edits', async () => {
    const core = sheet();
    // Row id 1 (in block 0) has a pending edit.
    const { window, grid } = windowOn([], [1]);
    window.start(1, 0, 0, 1000000, core.fetchRows, firstBlock(1000000));
    grid.set(0, 'edited');
    for (let block = 2; block < 2 + 2 * HELD_BLOCKS; block += 2) {
      window.inView(block * BLOCK_ROWS, block * BLOCK_ROWS + 10);
      await core.arrive();
    }
    const held = window.heldBlocks().sort((a, b) => a - b);
    expect(held.length).toBe(HELD_BLOCKS);
    expect(held[0]).toBe(0);
    expect(grid.get(0)).toBe('edited');
    expect(grid.get(BLOCK_ROWS)).toBeUndefined();
  });
});

describe('fetching rows the view does not hold', () => {
  it('asks for runs of rows, reports progress and stops when cancelled', async () => {
    const asked: Array<[number, number]> = [];
    const fetchRows = async (offset: number, limit: number): Promise<SheetSelectResult> => {
      asked.push([offset, limit]);
      const ids = Array.from({ length: limit }, (_, i) => offset + i + 1);
      return { total: 0, matched: 0, data: ids.map((id) => [String(id)]), ids, ordinals: ids };
    };
    const progress: number[] = [];
    const rows = [...Array.from({ length: 30000 }, (_, i) => i), 50000];
    const found = await fetchPageRows(fetchRows, rows, (done) => progress.push(done), () => false);
    expect(asked).toEqual([[0, 20000], [20000, 10000], [50000, 1]]);
    expect(progress).toEqual([20000, 30000, 30001]);
    expect([found!.get(29999), found!.get(50000)]).toEqual([['30000'], ['50001']]);
    let calls = 0;
    expect(await fetchPageRows(fetchRows, rows, () => {}, () => calls++ > 0)).toBeNull();
  });
});
