// The keys of the console window, by physical key code whatever Shift and Alt: Ctrl+Enter runs the query, and
// the web view's own shortcuts (reload, find, save page...) and context menu stay out, as in the main window.
// The editor handles its keys first; a Ctrl+Enter it has run already reaches the window marked as handled and
// is not run again.

import { installKeyFilter } from '../workspace/keyFilter';

const ENTER_CODES = new Set(['Enter', 'NumpadEnter']);

/** Whether a key is Ctrl+Enter, the console's run key. */
export function isRunKey(event: Pick<KeyboardEvent, 'code' | 'ctrlKey'>): boolean {
  return event.ctrlKey && ENTER_CODES.has(event.code);
}

/** Whether a key that reached the window runs the query: Ctrl+Enter that nothing has handled before. */
export function runsFromWindow(event: Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'defaultPrevented'>): boolean {
  return isRunKey(event) && !event.defaultPrevented;
}

/** Installs the run key and the key filter on the window; returns their removal. */
export function installConsoleKeys(run: () => void, target: Window = window): () => void {
  const removeFilter = installKeyFilter(target);
  // In the bubble phase, like the filter: the editor and the grid see every key first.
  const onKeyDown = (event: KeyboardEvent) => {
    if (!isRunKey(event)) return;
    const fresh = runsFromWindow(event);
    event.preventDefault();
    if (fresh) run();
  };
  target.addEventListener('keydown', onKeyDown);
  return () => {
    target.removeEventListener('keydown', onKeyDown);
    removeFilter();
  };
}
