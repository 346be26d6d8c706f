// How a column header is drawn over the library's background: the selection's highlight on every selected
// column (the library marks only a wholly selected column and the active cell's), then either the program's
// own content (`onHeaderDrawn`) or the library's title with the grid's sort mark.

import type { DrawHeaderCallback } from '@glideapps/glide-data-grid';
import type { SortDirection } from './gridSort';
import type { GridHooks, GridRange } from './gridTypes';

type HeaderDrawArgs = Parameters<DrawHeaderCallback>[0];

export interface HeaderDrawing {
  /** the selected ranges, in grid positions */
  ranges: readonly GridRange[];
  decorate: GridHooks['onHeaderDrawn'];
  /** the screen column the grid's rows are sorted by, and how; null when unsorted */
  sort: { col: number; direction: SortDirection } | null;
}

export function drawGridHeader(args: HeaderDrawArgs, drawContent: () => void, drawing: HeaderDrawing): void {
  const { ctx, rect, theme: colours, columnIndex, isSelected, hasSelectedCell, isHovered, menuBounds } = args;
  // The top-left corner (it selects every cell) has no title and no marks.
  if (columnIndex < 0) return;
  // The library colours a wholly selected column and the active cell's column; every other column of the
  // selection gets the active cell's colour here (its 1 px left edge is the border line).
  if (!isSelected && !hasSelectedCell && drawing.ranges.some((r) => columnIndex >= r.col1 && columnIndex <= r.col2)) {
    ctx.fillStyle = colours.bgHeaderHasFocus;
    ctx.fillRect(rect.x + 1, rect.y, rect.width - 1, rect.height);
  }
  if (drawing.decorate) {
    drawing.decorate(columnIndex, ctx, rect, {
      font: `${colours.headerFontStyle} ${colours.fontFamily}`,
      text: isSelected ? colours.textHeaderSelected : colours.textHeader,
      muted: colours.textLight,
      accent: colours.accentColor,
      hovered: isHovered,
      menu: menuBounds,
    });
    return;
  }
  drawContent();
  if (drawing.sort && drawing.sort.col === columnIndex) {
    ctx.fillStyle = colours.textHeader;
    ctx.textAlign = 'right';
    ctx.fillText(drawing.sort.direction === 'asc' ? '▲' : '▼', rect.x + rect.width - 8, rect.y + rect.height / 2);
    ctx.textAlign = 'left';
  }
}
