// Row borders (only when the program takes row heights): the row whose header's lower border is under the
// pointer; a press there drags that border, a double-click fits the row to its lines. Presses, moves and
// releases of such a drag are kept from the library, which would select rows with them.

import type { GridMouseEventArgs } from '@glideapps/glide-data-grid';
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { draggedHeight, fittedHeight, rowBorderAt } from './rowResize';

interface RowResizeOptions {
  container: RefObject<HTMLDivElement | null>;
  /** a row's height now */
  heightOf(row: number): number;
  /** a row's texts, to fit its height to */
  cellsOf(row: number): string[];
  /** absent: rows keep their height and borders are not looked for */
  onRowResized: ((row: number, height: number) => void) | undefined;
}

export function useRowResizeDrag(options: RowResizeOptions) {
  const latest = useRef(options);
  useLayoutEffect(() => {
    latest.current = options;
  });
  const borderRow = useRef<number | null>(null);
  const [overRowBorder, setOverRowBorder] = useState(false);
  // The row being dragged at its height under the pointer.
  const [dragged, setDragged] = useState<{ row: number; height: number } | null>(null);
  const rowDrag = useRef<{ row: number; startY: number; startHeight: number; height: number } | null>(null);

  /** To be called on every pointer move the library reports. */
  const findRowBorder = (args: GridMouseEventArgs) => {
    const border =
      latest.current.onRowResized && args.kind === 'cell' && args.location[0] === -1
        ? rowBorderAt(args.location[1], args.localEventY, args.bounds.height)
        : null;
    if (rowDrag.current === null) borderRow.current = border;
    setOverRowBorder((was) => (was === (border !== null) ? was : border !== null));
  };

  useEffect(() => {
    const onBorder = (e: MouseEvent) =>
      borderRow.current !== null && e.target instanceof Node && latest.current.container.current?.contains(e.target) === true;
    const down = (e: MouseEvent) => {
      if (e.button !== 0 || !onBorder(e)) return;
      e.stopPropagation();
      e.preventDefault();
      const row = borderRow.current!;
      const height = latest.current.heightOf(row);
      rowDrag.current = { row, startY: e.clientY, startHeight: height, height };
    };
    const move = (e: MouseEvent) => {
      const drag = rowDrag.current;
      if (drag === null) return;
      drag.height = draggedHeight(drag.startHeight, e.clientY - drag.startY);
      setDragged({ row: drag.row, height: drag.height });
    };
    const up = (e: MouseEvent) => {
      const drag = rowDrag.current;
      if (drag === null) return;
      e.stopPropagation();
      rowDrag.current = null;
      if (drag.height !== drag.startHeight) latest.current.onRowResized?.(drag.row, drag.height);
      setDragged(null);
    };
    const click = (e: MouseEvent) => {
      if (onBorder(e)) e.stopPropagation();
    };
    const fit = (e: MouseEvent) => {
      if (!onBorder(e)) return;
      e.stopPropagation();
      e.preventDefault();
      const row = borderRow.current!;
      const height = fittedHeight(latest.current.cellsOf(row));
      if (height !== latest.current.heightOf(row)) latest.current.onRowResized?.(row, height);
    };
    const listeners: Array<[string, (e: MouseEvent) => void]> = [
      ['mousedown', down],
      ['mousemove', move],
      ['mouseup', up],
      ['click', click],
      ['dblclick', fit],
    ];
    for (const [name, listener] of listeners) window.addEventListener(name, listener as EventListener, true);
    return () => {
      for (const [name, listener] of listeners) window.removeEventListener(name, listener as EventListener, true);
    };
  }, []);

  return { dragged, overRowBorder, findRowBorder };
}
