// Working the sheet view's settings dialogs end to end: the column settings behind a header's filter button
// and the table settings behind "高度な機能を使用する". Shared by the test files of both.

import { waitFor } from './harness.mjs';

// The grid's geometry as the program sets it: 100 px row headers and a 30 px header row; a header's filter
// button is its rightmost 30 px.
const ROW_HEADER = 100;
const HEADER = 30;
const FILTER_BUTTON = 30;

/** The modal dialog on screen, as an XPath prefix. */
export const DIALOG = "//div[contains(@class,'modal') and contains(@class,'show')]";
export const dialogButton = (text) => ({ xpath: `${DIALOG}//button[normalize-space(.)='${text}']` });
export const dialogOption = (select, label) => ({ xpath: `${DIALOG}//select[${select}]/option[normalize-space(.)='${label}']` });

/** Window coordinates of a point of the grid's canvas. */
async function gridPoint(program, x, y) {
  const canvas = await waitFor(() => program.rectOf('.sheet-grid canvas[data-testid=data-grid-canvas]'), {
    until: (r) => r !== null && r.width > 0,
    what: "the grid's canvas",
  });
  return [canvas.x + x, canvas.y + y];
}

/**
 * Drags the right border of grid column `g`'s header until the column is about `width` px wide (the border is
 * grabbed a pixel inside the column, so the width may end a pixel or two off). A drag the grid did not take as
 * a resize (the column is as wide as before) is made again; that does no harm.
 */
export async function resizeColumn(program, g, width) {
  const near = (w) => w !== undefined && Math.abs(w - width) <= 2;
  const what = `column ${g} about ${width} px wide`;
  for (let attempt = 1; ; attempt++) {
    const screen = await program.waitForSettled(`a settled screen before resizing column ${g}`);
    const widths = screen.columnWidths;
    if (near(widths[g])) return screen;
    const edge = ROW_HEADER + widths.slice(0, g + 1).reduce((a, b) => a + b, 0) - 1;
    const [x, y] = await gridPoint(program, edge, HEADER / 2);
    await program.pointer([{ move: [x, y] }, { down: true }, { move: [x - (widths[g] - width), y] }, { up: true }]);
    try {
      return await program.waitForScreen((s) => near(s.columnWidths?.[g]) && s.settled, what, attempt < 3 ? 4000 : 20000);
    } catch (error) {
      if (attempt >= 3) throw error;
    }
  }
}

/** Clicks the filter button in the header of grid column `g` and waits for its dialog. */
export async function openColumnSettings(program, g) {
  // A dialog closed a moment ago may still be fading out; its backdrop would take the click.
  await waitFor(() => program.execute(() => document.querySelector('.modal-backdrop') === null), {
    what: 'no dialog backdrop left',
  });
  const screen = await program.waitForSettled(`a settled screen before opening the settings of column ${g}`);
  const widths = screen.columnWidths;
  const name = screen.view.headers[g].name;
  const left = widths.slice(0, g).reduce((a, b) => a + b, 0);
  const [x, y] = await gridPoint(program, ROW_HEADER + left + widths[g] - FILTER_BUTTON / 2, HEADER / 2);
  await program.pointer([{ move: [x, y] }, { down: true }, { up: true }]);
  const title = `${name} - 並べ替え・フィルタ`;
  await program.waitForScreen((s) => s.dialogs.includes(title), `the dialog "${title}"`);
  await dialogInPlace(program);
  return columnDialog(program);
}

/**
 * Waits until the open dialog has slid into place: while it moves, a click aimed at one of its buttons can
 * land beside it.
 */
export async function dialogInPlace(program) {
  let last = null;
  await waitFor(
    async () => {
      const top = await program.execute(() => document.querySelector('.modal.show .modal-dialog')?.getBoundingClientRect().top ?? null);
      const still = top !== null && top === last;
      last = top;
      return still;
    },
    { what: 'the dialog in place' },
  );
}

/** What the column settings dialog holds: sort order and type, and each condition. */
export function columnDialog(program) {
  return program.execute(() => {
    const dialog = document.querySelector('.modal.show');
    if (!dialog) return null;
    return {
      order: dialog.querySelector('#column-sort-order')?.value ?? null,
      type: dialog.querySelector('#column-sort-type')?.value ?? null,
      badge: dialog.querySelector('[data-testid=sort-badge]')?.textContent ?? null,
      conditions: [...dialog.querySelectorAll('[data-testid=condition]')].map((box) => {
        const selects = box.querySelectorAll('select');
        return { operator: selects[0].value, value: box.querySelector('input').value, compare: selects[1]?.value ?? null };
      }),
      empty: dialog.textContent.includes('フィルタ条件が設定されていません'),
    };
  });
}

/** Waits until the open dialog's state satisfies `until`. */
export function waitForColumnDialog(program, until, what) {
  return waitFor(() => columnDialog(program), { until: (d) => d !== null && until(d), what });
}

/** Picks an option of a select in the dialog (a click on the option, as a user picks it) and waits for it. */
export async function choose(program, select, label, until, what) {
  await program.click(dialogOption(select, label));
  return waitForColumnDialog(program, until, what);
}

/** Types into the input of the dialog that `xpath` (below the dialog) finds. */
export async function typeInto(program, xpath, text) {
  await (await program.find({ xpath: `${DIALOG}${xpath}` })).type(text);
}

/** The grid on screen holds the page the view says it has (a new grid fills its cell table a moment later). */
export const gridShowsPage = (s) => s.firstRows !== null && s.rows === s.view.pageRows;

/** "適用", then waits until the dialog is gone and a new page is on screen that satisfies `effect`. */
export async function apply(program, effect, what) {
  const before = await program.waitForSettled(`a settled screen before applying ${what}`);
  await program.click(dialogButton('適用'));
  return program.waitForScreen(
    (s) => s.dialogs.length === 0 && s.settled && s.view.pageKey > before.view.pageKey && gridShowsPage(s) && effect(s),
    what,
  );
}
