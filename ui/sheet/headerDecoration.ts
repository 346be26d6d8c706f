// The sheet view's column headers: the display name, a sort arrow while the column is sorted and the filter
// button, drawn on the grid's canvas through its header hook. The filter button sits in the grid's header
// menu zone (its clicks open the column settings and do not select the column); the arrow stands just left of
// it, and the name takes what width is left, cut with an ellipsis, so buttons stay whole at narrow widths.
// Icons are the icon set's own outlines, drawn as canvas paths.

import funnelSvg from 'bootstrap-icons/icons/funnel-fill.svg?raw';
import funnelOutlineSvg from 'bootstrap-icons/icons/funnel.svg?raw';
import sortDownSvg from 'bootstrap-icons/icons/sort-down.svg?raw';
import sortUpSvg from 'bootstrap-icons/icons/sort-up.svg?raw';
import type { HeaderMarks } from './columnSettings';
import type { HeaderLook } from '../grid/gridTypes';

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Icons are drawn this many pixels square (the outlines are 16 x 16). */
export const ICON_SIZE = 16;
const PADDING = 8;
const GAP = 4;

export interface HeaderPlaces {
  /** where the name starts and how wide it may be (0: no room for it) */
  nameX: number;
  nameWidth: number;
  /** left edge of the sort arrow, or null when the column is not sorted */
  sortX: number | null;
  /** left edge of the filter icon, centred in the menu zone */
  filterX: number;
  /** top edge of both icons */
  iconY: number;
}

/** Where each part of a header goes, given the header's rectangle and the grid's menu zone inside it. */
export function headerPlaces(rect: Rect, menu: Rect, sorted: boolean): HeaderPlaces {
  const filterX = menu.x + (menu.width - ICON_SIZE) / 2;
  // In a very narrow column the arrow moves right to the header's left edge rather than out of it.
  const sortX = sorted ? Math.max(rect.x + 1, menu.x - ICON_SIZE) : null;
  const nameX = rect.x + PADDING;
  const end = (sortX ?? menu.x) - GAP;
  return { nameX, nameWidth: Math.max(0, end - nameX), sortX, filterX, iconY: rect.y + (rect.height - ICON_SIZE) / 2 };
}

/** The longest start of `text` that fits `width` (with "…" when cut), measured by `measure`. */
export function fitText(text: string, width: number, measure: (s: string) => number): string {
  if (measure(text) <= width) return text;
  const chars = [...text];
  // Binary search on the number of characters kept before the ellipsis.
  let lo = 0;
  let hi = chars.length;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (measure(chars.slice(0, mid).join('') + '…') <= width) lo = mid;
    else hi = mid - 1;
  }
  return lo === 0 ? (measure('…') <= width ? '…' : '') : chars.slice(0, lo).join('') + '…';
}

const iconPaths = new Map<string, Path2D[]>();
function icon(svg: string): Path2D[] {
  let paths = iconPaths.get(svg);
  if (paths === undefined) {
    paths = [...svg.matchAll(/\sd="([^"]+)"/g)].map((m) => new Path2D(m[1]));
    iconPaths.set(svg, paths);
  }
  return paths;
}

function drawIcon(ctx: CanvasRenderingContext2D, svg: string, x: number, y: number, colour: string) {
  ctx.save();
  ctx.translate(x, y);
  ctx.scale(ICON_SIZE / 16, ICON_SIZE / 16);
  ctx.fillStyle = colour;
  for (const path of icon(svg)) ctx.fill(path);
  ctx.restore();
}

/** Draws one column header's content over its background. */
export function drawHeaderDecoration(
  ctx: CanvasRenderingContext2D,
  rect: Rect,
  look: HeaderLook,
  name: string,
  marks: HeaderMarks,
): void {
  const places = headerPlaces(rect, look.menu, marks.sort !== null);
  ctx.save();
  ctx.font = look.font;
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'left';
  ctx.fillStyle = look.text;
  const shown = fitText(name, places.nameWidth, (s) => ctx.measureText(s).width);
  if (shown !== '') ctx.fillText(shown, places.nameX, rect.y + rect.height / 2);
  if (places.sortX !== null) {
    drawIcon(ctx, marks.sort === 'asc' ? sortUpSvg : sortDownSvg, places.sortX, places.iconY, look.text);
  }
  // A column with conditions shows a filled funnel in the accent colour; otherwise an outline, stronger
  // while the pointer is over the header.
  if (marks.conditions > 0) drawIcon(ctx, funnelSvg, places.filterX, places.iconY, look.accent);
  else drawIcon(ctx, funnelOutlineSvg, places.filterX, places.iconY, look.hovered ? look.text : look.muted);
  ctx.restore();
}
