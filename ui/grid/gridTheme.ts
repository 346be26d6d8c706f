// The grid's colours, sizes and fixed library settings. Rows are as dense as a spreadsheet's (25 px), row numbers are drawn at the
// size of the cell text, and the grid follows the system's light or dark colours like the rest of the
// window (the dark colours match the CSS framework's dark palette).

import type { Theme as GridTheme } from '@glideapps/glide-data-grid';
import type { Theme } from '../workspace/colorScheme';

export const ROW_HEIGHT = 25;
export const HEADER_HEIGHT = 30;
/** a column's width until the user sets one, in the grid and in the sheet's column settings alike */
export const DEFAULT_COLUMN_WIDTH = 150;
export const ROW_HEADER_WIDTH = 100;
/** the library's menu zone at the right end of a header */
export const HEADER_MENU_WIDTH = 30;

/**
 * The library's settings that never change: smooth scrolling, Ctrl ranges, many columns and rows selected at
 * once, copies that take the whole selection, the cell editor opened by a double-click (the default opened it
 * on a second click and swallowed Delete), F2 opening it as in spreadsheets (the library knows only Space and
 * Enter), and no search or paste of the library's own (the grid writes pastes itself).
 */
export const LIBRARY_SETTINGS = {
  smoothScrollX: true,
  smoothScrollY: true,
  getCellsForSelection: true,
  rangeSelect: 'multi-rect',
  columnSelect: 'multi',
  rowSelect: 'multi',
  cellActivationBehavior: 'double-click',
  keybindings: { search: false, paste: false, activateCell: ' |Enter|shift+Enter|F2' },
} as const;

const SIZES: Partial<GridTheme> = {
  baseFontStyle: '13px',
  headerFontStyle: '600 13px',
  markerFontStyle: '12px',
  cellVerticalPadding: 2,
};

const LIGHT: Partial<GridTheme> = {
  ...SIZES,
  // The headers of the selected cells stand out from the others.
  bgHeaderHasFocus: '#dfe4f3',
};

const DARK: Partial<GridTheme> = {
  ...SIZES,
  accentColor: '#6d8dff',
  accentFg: '#ffffff',
  accentLight: 'rgba(109, 141, 255, 0.22)',
  textDark: '#dee2e6',
  textMedium: '#adb5bd',
  textLight: '#7d858d',
  textBubble: '#dee2e6',
  bgIconHeader: '#adb5bd',
  fgIconHeader: '#212529',
  textHeader: '#dee2e6',
  textGroupHeader: '#dee2e6bb',
  textHeaderSelected: '#ffffff',
  bgCell: '#212529',
  bgCellMedium: '#2b3035',
  bgHeader: '#2b3035',
  bgHeaderHasFocus: '#3d4a63',
  bgHeaderHovered: '#343a40',
  bgBubble: '#343a40',
  bgBubbleSelected: '#212529',
  bgSearchResult: '#4d4419',
  borderColor: 'rgba(222, 226, 230, 0.16)',
  drilldownBorder: 'rgba(255, 255, 255, 0)',
  linkColor: '#8fa8ff',
};

export function gridTheme(theme: Theme): Partial<GridTheme> {
  return theme === 'dark' ? DARK : LIGHT;
}
