// Keys of the workspace: Ctrl+O opens files with the same dialog as the welcome screen, also from a text
// field (the search field, say: no text field takes Ctrl+O); Ctrl+Tab and Ctrl+Shift+Tab (or Ctrl+PageDown
// and Ctrl+PageUp) move to the next or previous sheet, going round at the ends. No key of the workspace acts
// while a dialog is open. Keys are matched by physical key code where the letter does not matter to the user.

export type WorkspaceShortcut = { kind: 'open-files' } | { kind: 'switch-sheet'; step: 1 | -1 };

type Keys = Pick<KeyboardEvent, 'code' | 'key' | 'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey'>;

export function workspaceShortcut(e: Keys): WorkspaceShortcut | null {
  if (!e.ctrlKey || e.altKey || e.metaKey) return null;
  if (e.code === 'KeyO' && !e.shiftKey) return { kind: 'open-files' };
  if (e.key === 'Tab' || e.code === 'Tab') return { kind: 'switch-sheet', step: e.shiftKey ? -1 : 1 };
  if (e.code === 'PageDown' && !e.shiftKey) return { kind: 'switch-sheet', step: 1 };
  if (e.code === 'PageUp' && !e.shiftKey) return { kind: 'switch-sheet', step: -1 };
  return null;
}

/** Whether a dialog is open: it takes every key. */
function dialogOpen(): boolean {
  return typeof document !== 'undefined' && document.querySelector('.modal.show') !== null;
}

/** Whether a key goes to a dialog or a text field rather than to the workspace around it. */
export function keyBelongsElsewhere(target: EventTarget | null): boolean {
  if (dialogOpen()) return true;
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.closest('input, textarea, select') !== null;
}

export interface WorkspaceShortcutActions {
  openFiles(): void;
  switchSheet(step: 1 | -1): void;
}

/**
 * Listens in the capture phase, so a key the grid would take for itself (Ctrl+Tab) still reaches the
 * workspace; a key it acts on goes no further. Returns the removal.
 */
export function installWorkspaceShortcuts(target: Window, actions: WorkspaceShortcutActions): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    const shortcut = workspaceShortcut(event);
    if (shortcut === null) return;
    if (shortcut.kind === 'open-files' ? dialogOpen() : keyBelongsElsewhere(event.target)) return;
    event.preventDefault();
    event.stopPropagation();
    if (shortcut.kind === 'open-files') actions.openFiles();
    else actions.switchSheet(shortcut.step);
  };
  target.addEventListener('keydown', onKeyDown, true);
  return () => target.removeEventListener('keydown', onKeyDown, true);
}
