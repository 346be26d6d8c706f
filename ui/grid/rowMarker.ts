// Row headers with program text ("1,234", "[new]"): the library draws its row-marker cells with a renderer
// of their own kind and no drawCell hook, so the adapter replaces that renderer. The marker cell's `row` is
// 1-based. The headers of rows in the selection are drawn highlighted, like the column headers.

import {
  AllCellRenderers,
  getMiddleCenterBias,
  markerCellRenderer,
  type InnerGridCell,
} from '@glideapps/glide-data-grid';

type Renderer = (typeof AllCellRenderers)[number];

export function renderersWithRowHeaders(
  rowHeader: () => (row: number) => string,
  rowSelected: (row: number) => boolean,
): Renderer[] {
  const marker = {
    ...markerCellRenderer,
    // The hidden accessibility table of the grid reads the same text as the canvas shows.
    getAccessibilityString: (cell) => rowHeader()(cell.row - 1),
    draw: (args) => {
      const { ctx, rect, theme, cell } = args;
      if (rowSelected(cell.row - 1)) {
        ctx.fillStyle = theme.bgHeaderHasFocus;
        ctx.fillRect(rect.x, rect.y, rect.width, rect.height);
      }
      const font = theme.markerFontFull;
      ctx.font = font;
      ctx.fillStyle = theme.textMedium;
      ctx.fillText(rowHeader()(cell.row - 1), rect.x + rect.width / 2, rect.y + rect.height / 2 + getMiddleCenterBias(ctx, font));
    },
  } as typeof markerCellRenderer;
  return [marker as unknown as Renderer, ...AllCellRenderers.filter((r) => r.kind !== markerCellRenderer.kind)];
}

export type { InnerGridCell };
