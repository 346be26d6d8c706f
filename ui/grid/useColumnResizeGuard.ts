// Column borders: a click does nothing, a drag resizes, a double-click fits the column to its content (the
// library would shrink a column on a plain click; see columnResize.ts). The tracker needs to know whether the
// mouse button is down, which the window's own mouse events tell.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { ColumnResizeTracker, type ResizeAction } from './columnResize';

/**
 * `apply` shows a column's new width, and `report` says whether the program is to hear of it (the drag or
 * the fit is over).
 */
export function useColumnResizeGuard(apply: (col: number, width: number, report: boolean) => void) {
  const [resizes] = useState(() => new ColumnResizeTracker());
  const buttonDown = useRef(false);
  // The press under way became a column resize: its release must not count as a click on a header's menu
  // zone (a border is grabbed inside the menu zone of the column left of it, and the drag ends in one).
  const pressResized = useRef(false);
  const latestApply = useRef(apply);
  useLayoutEffect(() => {
    latestApply.current = apply;
  });
  useEffect(() => {
    // In the capture phase: the library reads the release in the bubble phase of the same event, and the
    // state must already say the button is up then.
    const down = () => {
      buttonDown.current = true;
      pressResized.current = false;
      resizes.press(performance.now());
    };
    const up = () => {
      buttonDown.current = false;
      window.setTimeout(() => resizes.released(), 0);
    };
    window.addEventListener('mousedown', down, true);
    window.addEventListener('mouseup', up, true);
    return () => {
      window.removeEventListener('mousedown', down, true);
      window.removeEventListener('mouseup', up, true);
    };
  }, [resizes]);
  const act = (action: ResizeAction, col: number, width: number) => {
    if (action !== 'ignore') latestApply.current(col, width, action === 'show-and-report');
  };
  return {
    onColumnResizeStart(col: number) {
      pressResized.current = true;
      resizes.start(col);
    },
    onColumnResize: (col: number, width: number) => act(resizes.resize(col, buttonDown.current), col, width),
    onColumnResizeEnd: (col: number, width: number) => act(resizes.end(), col, width),
    /** whether the press under way became a column resize */
    pressResized: () => pressResized.current,
  };
}
