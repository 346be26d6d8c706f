// What the grid library reports while a column border is dragged or double-clicked, sorted into what really
// happened. The library reports a drag as start, one resize per mouse move and an end; a double-click on a
// border fits the column to its content and is reported as a lone resize. Three of its reports are wrong: a
// click on a border without moving ends with the smallest width, and with it resizes every other selected
// column to that width; and it takes any two releases of the button within half a second for a
// double-click, so a click elsewhere followed by a click on a border fits the column (and the second click
// of the real double-click then lands inside the widened column and selects it). Those are dropped here: a
// click on a border changes nothing, and only two presses on the same border make a fit.
//
// The adapter tells it of every press of the mouse button (`press`, anywhere, before the library sees it),
// feeds every report in, says whether the button is down (only a drag resizes with the button down), and
// calls `released` once the reports of a button release are all in.

/** Two presses on the same border at most this far apart are a double-click. */
export const DOUBLE_CLICK_MS = 500;

/** show: draw the column at the new width; report: also tell the program the column has its new width. */
export type ResizeAction = 'ignore' | 'show' | 'show-and-report';

type Press = { at: number; border: number | null };

export class ColumnResizeTracker {
  private resizing: { col: number; moved: boolean; secondPress: boolean } | null = null;
  /** the latest press of the button and the one before it; `border`: the column whose border it hit */
  private presses: [Press | null, Press | null] = [null, null];

  /** The mouse button was pressed anywhere, at `now` (milliseconds). */
  press(now: number): void {
    this.presses = [this.presses[1], { at: now, border: null }];
  }

  /** The latest press hit the border right of `col`. */
  start(col: number): void {
    const [before, latest] = this.presses;
    if (latest !== null) latest.border = col;
    const secondPress =
      before !== null && latest !== null && before.border === col && latest.at - before.at <= DOUBLE_CLICK_MS;
    this.resizing = { col, moved: false, secondPress };
  }

  resize(col: number, buttonDown: boolean): ResizeAction {
    const r = this.resizing;
    if (buttonDown) {
      if (r !== null) r.moved = true;
      return 'show';
    }
    // A fit to content asked for without a click on a border (a key).
    if (r === null) return 'show-and-report';
    // After a drag the library gives its last width to the other selected columns; their end follows.
    if (r.moved) return 'show';
    // After a click without a move: the fit of a double-click comes for the clicked column itself, after
    // its second press; the smallest width for the other selected columns is the library's mistake.
    return col === r.col && r.secondPress ? 'show-and-report' : 'ignore';
  }

  end(): ResizeAction {
    return this.resizing?.moved ? 'show-and-report' : 'ignore';
  }

  /** Every report of a button release is in: the next resize without a press is a fit of its own. */
  released(): void {
    this.resizing = null;
  }
}
