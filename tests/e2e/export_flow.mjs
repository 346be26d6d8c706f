// Exporting through the real export dialog in end-to-end tests: the save dialog is answered in the page
// (each request recorded and given the next path the test queued, null for a cancel), the dialog's choices
// are set and checked one by one, and the exports' ends (emit-finish, emit-error) are counted.

import { waitFor } from './harness.mjs';

const button = (name) => `button[aria-label="${name}"]`;
const dialogButton = (text) => ({ xpath: `//div[contains(@class,'export-dialog')]//button[normalize-space(.)='${text}']` });
const option = (select, value) => ({ xpath: `//select[@id='${select}']/option[@value='${value}']` });

/**
 * Answers the save dialog in the page: each request is recorded and gets the next path of __saveAnswers
 * (null: cancelled). Counts the exports asked for and the export events that arrive.
 */
export function answerSaveDialogs(program) {
  return program.execute(() => {
    const realFetch = window.fetch.bind(window);
    window.__saveAnswers = [];
    window.__saveRequests = [];
    window.__exportCalls = 0;
    window.__finished = 0;
    window.__failures = [];
    window.addEventListener('emit-finish', () => window.__finished++);
    window.addEventListener('emit-error', (e) => window.__failures.push(e.detail));
    window.fetch = async (url, init) => {
      if (url === '/shell/save_dialog') {
        window.__saveRequests.push(JSON.parse(init.body));
        return new Response(JSON.stringify(window.__saveAnswers.shift() ?? null), { status: 200 });
      }
      if (url === '/ipc/invoke_export') window.__exportCalls++;
      return realFetch(url, init);
    };
  });
}

export const exportState = (program) =>
  program.execute(() => ({
    requests: window.__saveRequests,
    calls: window.__exportCalls,
    finished: window.__finished,
    failures: window.__failures,
  }));

export async function openDialog(program) {
  return program.clickAndWait(button('CSVファイルをエクスポート'), (s) => s.exportDialog !== null, {
    what: 'the export dialog',
  });
}

/** Sets the open dialog's choices one by one, checking each. */
export async function choose(program, choices) {
  for (const [key, select] of [['encoding', 'export-encoding'], ['lineEnding', 'export-line-ending']]) {
    if (choices[key] === undefined) continue;
    await program.clickAndWait(option(select, choices[key]), (s) => s.exportDialog?.[key] === choices[key], {
      what: `${key} ${choices[key]}`,
    });
  }
  const switches = { bom: 'bom-switch', quoteAll: 'quote-switch', escapeNewline: 'escape-switch', all: 'all-switch' };
  for (const [key, id] of Object.entries(switches)) {
    const s = await program.screen();
    if (choices[key] === undefined || s.exportDialog[key] === null || s.exportDialog[key] === choices[key]) continue;
    await program.clickAndWait(`#${id}`, (s) => s.exportDialog?.[key] === choices[key], { what: `${key} ${choices[key]}` });
  }
}

/** Exports with `choices` into `file` (null: the save dialog is cancelled); resolves once the dialog is closed. */
export async function exportWith(program, choices, file) {
  await openDialog(program);
  await choose(program, choices);
  await program.execute((answer) => window.__saveAnswers.push(answer), [file]);
  await program.clickAndWait(dialogButton('エクスポート'), (s) => s.exportDialog === null, { what: 'the dialog closed' });
}

/** Waits until `count` exports have ended (emit-finish or emit-error) and resolves with the page's record. */
export const waitForExports = (program, count) =>
  waitFor(() => exportState(program), {
    until: (st) => st.finished + st.failures.length >= count,
    what: `${count} exports ended`,
    timeoutMs: 20000,
  });

