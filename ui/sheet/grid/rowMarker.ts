// Row headers with program text ("1,234", "[new]"): the library draws its row-marker cells with a renderer
// of their own kind and no drawCell hook, so the adapter replaces that renderer. The marker cell's `row` is
// 1-based.

import {
  AllCellRenderers,
  getMiddleCenterBias,
  markerCellRenderer,
  type InnerGridCell,
} from '@glideapps/glide-data-grid';

type Renderer = (typeof AllCellRenderers)[number];

export function renderersWithRowHeaders(rowHeader: () => (row: number) => string): Renderer[] {
  const marker = {
    ...markerCellRenderer,
    // The hidden accessibility table of the grid reads the same text as the canvas shows.
    getAccessibilityString: (cell) => rowHeader()(cell.row - 1),
    draw: (args) => {
      const { ctx, rect, theme, cell } = args;
      const font = theme.markerFontFull;
      ctx.font = font;
      ctx.fillStyle = theme.textLight;
      ctx.fillText(rowHeader()(cell.row - 1), rect.x + rect.width / 2, rect.y + rect.height / 2 + getMiddleCenterBias(ctx, font));
    },
  } as typeof markerCellRenderer;
  return [marker as unknown as Renderer, ...AllCellRenderers.filter((r) => r.kind !== markerCellRenderer.kind)];
}

export type { InnerGridCell };
