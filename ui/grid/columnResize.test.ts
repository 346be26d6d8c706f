import { describe, expect, it } from 'vitest';
import { ColumnResizeTracker, type ResizeAction } from './columnResize';

// Each step: s<col> a press on the border right of col (press, then start), c a press elsewhere (a cell),
// m<col> resize with the button down (a move), u<col> resize after the release, e end, r released, w a wait
// of a second. What the tracker makes of each report, in order. Presses are 100 ms apart unless a wait
// comes between them.
type Step = string;
const run = (steps: Step[]): ResizeAction[] => {
  const tracker = new ColumnResizeTracker();
  const actions: ResizeAction[] = [];
  let now = 0;
  for (const step of steps) {
    const col = Number(step.slice(1));
    if (step[0] === 's') {
      tracker.press((now += 100));
      tracker.start(col);
    } else if (step[0] === 'c') tracker.press((now += 100));
    else if (step[0] === 'w') now += 1000;
    else if (step[0] === 'm') actions.push(tracker.resize(col, true));
    else if (step[0] === 'u') actions.push(tracker.resize(col, false));
    else if (step[0] === 'e') actions.push(tracker.end());
    else tracker.released();
  }
  return actions;
};

describe('ColumnResizeTracker', () => {
  it.each([
    ['a drag resizes and reports at its end', ['s1', 'm1', 'm1', 'e', 'r'], ['show', 'show', 'show-and-report']],
    ['a click on a border changes nothing', ['s1', 'e', 'r'], ['ignore']],
    [
      'a click with selected columns does not shrink them',
      ['s1', 'u2', 'u3', 'e', 'e', 'e', 'r'],
      ['ignore', 'ignore', 'ignore', 'ignore', 'ignore'],
    ],
    [
      'a drag with selected columns resizes them all',
      ['s1', 'm1', 'm2', 'u2', 'e', 'e', 'r'],
      ['show', 'show', 'show', 'show-and-report', 'show-and-report'],
    ],
    [
      'a double-click fits the column: two clicks, then its fit',
      ['s1', 'e', 'r', 's1', 'e', 'u1', 'r'],
      ['ignore', 'ignore', 'show-and-report'],
    ],
    [
      'a slow second click is no double-click',
      ['s1', 'e', 'r', 'w', 's1', 'e', 'u1', 'r'],
      ['ignore', 'ignore', 'ignore'],
    ],
    [
      'presses on two borders are no double-click (the library takes any two releases for one)',
      ['s2', 'e', 'r', 's1', 'e', 'u1', 'r'],
      ['ignore', 'ignore', 'ignore'],
    ],
    [
      'a border, a cell, the border again: no double-click, and then a real one',
      ['s1', 'e', 'r', 'c', 'r', 's1', 'e', 'u1', 'r', 's1', 'e', 'u1', 'r'],
      ['ignore', 'ignore', 'ignore', 'ignore', 'show-and-report'],
    ],
    ['a fit asked for by a key', ['u4'], ['show-and-report']],
    ['after a drag, the next fit by a key is reported', ['s1', 'm1', 'e', 'r', 'u1'], ['show', 'show-and-report', 'show-and-report']],
  ])('%s', (_name, steps, expected) => {
    expect(run(steps)).toEqual(expected);
  });
});
