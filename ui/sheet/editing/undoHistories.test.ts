// The grid's undo history (GridStore: cell texts and rows it draws) and the pending edits (statements and
// row ids) are two lists that must move step for step: the view replays every grid action, undo and redo on
// the pending edits. This drives both the way the sheet view wires them and checks, after every action, that
// they hold the same rows and that each has as many steps to undo as the other.

import { describe, expect, it } from 'vitest';
import { GridStore } from '../../grid/gridStore';
import {
  applyCellChanges,
  applyRowInsertion,
  applyRowRemoval,
  pageEditState,
  redoEdit,
  undoEdit,
  type EditState,
} from './pendingEdits';

const context = { table: 't', shownOrigins: ['col_1', 'col_2'] };

type Action =
  | ['write', Array<{ row: number; col: number; value: string }>]
  | ['insert', number, number]
  | ['remove', number[]]
  | ['undo']
  | ['redo'];

function pair() {
  const store = new GridStore(
    [
      ['a', 'b'],
      ['c', 'd'],
      ['e', 'f'],
    ],
    2,
  );
  let edits: EditState = pageEditState([10, 20, 30], [1, 2, 3], -1);
  const run = (action: Action) => {
    switch (action[0]) {
      case 'write': {
        const changes = store.write(action[1]);
        if (changes.length > 0) edits = applyCellChanges(edits, changes, context);
        break;
      }
      case 'insert':
        store.insertRows(action[1], action[2]);
        edits = applyRowInsertion(edits, action[1], action[2], context);
        break;
      case 'remove':
        store.removeRowList(action[1]);
        edits = applyRowRemoval(edits, action[1], context, 0);
        break;
      case 'undo':
        if (store.undo()) edits = undoEdit(edits);
        break;
      case 'redo':
        if (store.redo()) edits = redoEdit(edits);
        break;
    }
  };
  // One undo of both, as the view does it: whether the grid had a step, and whether the pending edits had one.
  const undoBoth = () => {
    const pendingHad = edits.pending.length > 0;
    const gridHad = store.undo();
    if (gridHad) edits = undoEdit(edits);
    return [gridHad, pendingHad];
  };
  return { store, run, undoBoth, edits: () => edits };
}

describe('the grid history and the pending edits', () => {
  it.each<[string, Action[]]>([
    ['a typed edit, and the same text typed again', [['write', [{ row: 0, col: 0, value: 'x' }]], ['write', [{ row: 0, col: 0, value: 'x' }]]]],
    ['a paste past the last row', [['write', [{ row: 2, col: 1, value: 'p' }, { row: 3, col: 1, value: 'q' }, { row: 4, col: 0, value: 'r' }]]]],
    ['a paste right of the last column only', [['write', [{ row: 0, col: 5, value: 'z' }]]]],
    ['rows put in at the top, the middle and the end', [['insert', 0, 1], ['insert', 2, 2], ['insert', 99, 1]]],
    ['rows taken out in any order, twice named, and none', [['remove', [2, 0, 2]], ['remove', []], ['remove', [7]]]],
    [
      'undo and redo across every kind, then a new action clearing the redo list',
      [
        ['write', [{ row: 1, col: 1, value: 'y' }]],
        ['insert', 1, 1],
        ['remove', [0]],
        ['undo'],
        ['undo'],
        ['redo'],
        ['undo'],
        ['undo'],
        ['undo'],
        ['redo'],
        ['write', [{ row: 0, col: 0, value: 'w' }]],
        ['redo'],
      ],
    ],
  ])('%s', (_name, actions) => {
    const { store, run, undoBoth, edits } = pair();
    const inLine = () => expect(edits().rows.length).toBe(store.rowCount());
    for (const action of actions) {
      run(action);
      inLine();
    }
    // Every step of the one has its step in the other: undoing them all empties both at the same time.
    for (;;) {
      const [gridHad, pendingHad] = undoBoth();
      expect(gridHad).toBe(pendingHad);
      if (!gridHad) break;
      inLine();
    }
    expect(edits().pending).toEqual([]);
    expect(store.rowCount()).toBe(3);
  });
});
