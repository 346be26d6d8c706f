// Keeps the web view's own shortcuts (reload, find, save page, stop...) and its context menu out of the
// program. Keys are matched by physical key code, so Shift or Alt and the keyboard layout do not matter.

const WITH_CTRL = new Set(['KeyS', 'KeyF', 'KeyR']);
// F4 stays usable.
const ALWAYS = new Set(['Escape', 'F1', 'F2', 'F3', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12']);

/** Whether the key's default action belongs to the web view and must be prevented. */
export function isBlockedKey(event: Pick<KeyboardEvent, 'code' | 'ctrlKey'>): boolean {
  return ALWAYS.has(event.code) || (event.ctrlKey && WITH_CTRL.has(event.code));
}

/**
 * Installs the key filter and the context-menu suppression on the window; returns their removal.
 *
 * The listeners sit in the bubble phase of the window, the last stop of an event, so the grid and the dialogs
 * see every key untouched first (a dialog that checks defaultPrevented before closing on Escape still closes);
 * only the default action is cancelled, never the propagation.
 */
export function installKeyFilter(target: Window = window): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (isBlockedKey(event)) event.preventDefault();
  };
  // The grid opens its own menu from its right-click handler; only the web view's menu is suppressed.
  const onContextMenu = (event: MouseEvent) => event.preventDefault();
  target.addEventListener('keydown', onKeyDown);
  target.addEventListener('contextmenu', onContextMenu);
  return () => {
    target.removeEventListener('keydown', onKeyDown);
    target.removeEventListener('contextmenu', onContextMenu);
  };
}
