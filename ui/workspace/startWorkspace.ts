// What the main window does once when its workspace first appears, in this order: window title, colour
// scheme, file drops, the command-line files, emit-open and emit-error, the key filter and the workspace's
// own keys; then the waiting overlay goes.
// Failed calls never hold the start-up up: the overlay goes whatever the core answers.

import { invoke, listen, onFileDrop, shell } from '../transport';
import { followTheme, type Theme } from './colorScheme';
import { installKeyFilter } from './keyFilter';
import { installWorkspaceShortcuts } from './shortcuts';

export interface WorkspaceHooks {
  setTheme(theme: Theme): void;
  /** opens one file as a new sheet */
  openPath(path: string): void;
  /** the core reports the sheet complete */
  sheetLoaded(table: string): void;
  /** the core gave up loading the sheet */
  sheetFailed(table: string, message: string): void;
  /** runs the open-file dialog (Ctrl+O) */
  openFiles(): void;
  /** makes the next or previous sheet active (Ctrl+Tab, Ctrl+Shift+Tab) */
  switchSheet(step: 1 | -1): void;
  /** called once, when the start-up is done */
  started(): void;
}

/** Runs the start-up; the returned function undoes every subscription (also one made after it is called). */
export function startWorkspace(hooks: WorkspaceHooks): () => void {
  let stopped = false;
  const undo: Array<() => void> = [];

  shell
    .version()
    .then((version) => (stopped ? null : shell.setTitle('Sheetlark v' + version)))
    .catch(() => {});

  undo.push(followTheme(hooks.setTheme));

  undo.push(onFileDrop((paths) => paths.forEach(hooks.openPath)));

  void (async () => {
    try {
      const paths = await invoke('invoke_init');
      if (!stopped && Array.isArray(paths)) paths.forEach(hooks.openPath);
    } catch {
      // Also the normal answer when the program was started without a file.
    }
    if (stopped) return;
    undo.push(listen('emit-open', hooks.sheetLoaded));
    undo.push(
      listen('emit-error', (payload) => {
        // An export's failure names its file; its dialog reports it. Anything else is no sheet's.
        if (payload && 'table' in payload && typeof payload.table === 'string') {
          hooks.sheetFailed(payload.table, String(payload.message ?? ''));
        }
      }),
    );
    undo.push(installKeyFilter(window));
    undo.push(installWorkspaceShortcuts(window, { openFiles: hooks.openFiles, switchSheet: hooks.switchSheet }));
    hooks.started();
  })();

  return () => {
    stopped = true;
    undo.forEach((fn) => fn());
  };
}
