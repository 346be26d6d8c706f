// The file dialogs, answered as a user would in each mode: in the window, the system's GTK dialog with the
// keyboard (xdotool on the harness's display); in the browser, the page's own dialog. Call them after the
// action that opens the dialog; they resolve once the dialog is gone.
import { Keys, waitFor, xdotool } from './harness.mjs';

const OPEN_TITLE = 'ファイルを開く';
const SAVE_TITLE = '名前を付けて保存';

// ---- The window: GTK's dialog. The window of a dialog that just answered may still be on screen for a moment,
// and keys meant for the next dialog must not go to it.
const dialogsSeen = new Set();

async function gtkDialog(harness, title, keys) {
  const visible = async () =>
    (await xdotool(harness.display, 'search', '--onlyvisible', '--name', `^${title}$`).catch(() => '')).split('\n').filter(Boolean);
  const dialog = await waitFor(async () => (await visible()).find((id) => !dialogsSeen.has(id)), { what: `a new dialog "${title}"` });
  dialogsSeen.add(dialog);
  await xdotool(harness.display, 'windowfocus', '--sync', dialog);
  const typeName = async () => {
    for (const [kind, text] of keys.slice(0, -1)) {
      // Typed again, the name replaces what the field holds.
      if (kind === 'type') await xdotool(harness.display, 'key', 'ctrl+a');
      await xdotool(harness.display, kind, text);
    }
  };
  await typeName();
  // GTK's file name entry may take a Return for its completion while it still reads the folder: while the
  // dialog stays open, the key is given again (an open dialog takes it again without harm). On a busy machine
  // the typing may also reach the dialog before its field does, so every few presses the name is typed again.
  const [kind, text] = keys.at(-1);
  const giveUp = Date.now() + 45000;
  for (let presses = 1; ; presses++) {
    if (presses % 6 === 0) await typeName();
    await xdotool(harness.display, kind, text);
    const closed = await waitFor(async () => !(await visible()).includes(dialog), { what: `"${title}" to close`, timeoutMs: 1500 })
      .then(() => true)
      .catch(() => false);
    if (closed) return;
    if (Date.now() > giveUp) throw new Error(`the dialog "${title}" did not answer ${text}, pressed ${presses} times`);
    await xdotool(harness.display, 'windowfocus', '--sync', dialog);
  }
}

// ---- The browser: the page's dialog.
const pageDialog = (title) => `//div[contains(@class,'browser-file-dialog') and .//*[contains(@class,'modal-title') and normalize-space(.)='${title}']]`;

/** Waits for the page's dialog titled `title` with its first folder listed. */
async function waitForPageDialog(program, title) {
  await waitFor(
    () =>
      program.execute((t) => {
        const dialog = [...document.querySelectorAll('.modal.show.browser-file-dialog')].find(
          (d) => d.querySelector('.modal-title')?.textContent === t,
        );
        const list = dialog?.querySelector('.browser-file-list');
        return list !== undefined && list !== null && list.dataset.folder !== '' && list.dataset.loading === 'false';
      }, [title]),
    { what: `the page's dialog "${title}" with its folder listed` },
  );
}

const pageDialogGone = (program) =>
  waitFor(() => program.execute(() => document.querySelector('.browser-file-dialog') === null), {
    what: "the page's file dialog to close",
  });

/** Replaces the text of the dialog's field labelled `label` by `text` and presses Enter. */
async function typeIntoField(program, title, label, text) {
  const field = await program.find({ xpath: `${pageDialog(title)}//input[@aria-label='${label}']` });
  await field.request('POST', '/clear', {});
  await field.type(text, Keys.ENTER);
}

/** Answers the open dialog with the file at `file` (a path on the machine that runs the program). */
export async function answerOpenDialog(harness, program, file) {
  if (harness.mode === 'window') return gtkDialog(harness, OPEN_TITLE, [['key', 'ctrl+l'], ['type', file], ['key', 'Return']]);
  await waitForPageDialog(program, OPEN_TITLE);
  await typeIntoField(program, OPEN_TITLE, '場所', file);
  await pageDialogGone(program);
}

/** Answers the save dialog with `file`, a path that does not exist yet. */
export async function answerSaveDialog(harness, program, file) {
  if (harness.mode === 'window') return gtkDialog(harness, SAVE_TITLE, [['key', 'ctrl+a'], ['type', file], ['key', 'Return']]);
  await waitForPageDialog(program, SAVE_TITLE);
  await typeIntoField(program, SAVE_TITLE, 'ファイル名', file);
  await pageDialogGone(program);
}
