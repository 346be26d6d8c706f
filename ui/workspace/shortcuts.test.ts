import { afterEach, describe, expect, it, vi } from 'vitest';
import { installWorkspaceShortcuts, workspaceShortcut } from './shortcuts';

const key = (code: string, mods: Partial<Record<'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey', boolean>> = {}, key = code) => ({
  code,
  key,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  ...mods,
});

describe('workspaceShortcut', () => {
  it.each([
    ['Ctrl+O', key('KeyO', { ctrlKey: true }, 'o'), { kind: 'open-files' }],
    ['Ctrl+O on another layout', key('KeyO', { ctrlKey: true }, 'ら'), { kind: 'open-files' }],
    ['O alone', key('KeyO', {}, 'o'), null],
    ['Ctrl+Shift+O', key('KeyO', { ctrlKey: true, shiftKey: true }, 'O'), null],
    ['Ctrl+Alt+O', key('KeyO', { ctrlKey: true, altKey: true }, 'o'), null],
    ['Ctrl+Tab', key('Tab', { ctrlKey: true }), { kind: 'switch-sheet', step: 1 }],
    ['Ctrl+Shift+Tab', key('Tab', { ctrlKey: true, shiftKey: true }), { kind: 'switch-sheet', step: -1 }],
    ['Tab alone', key('Tab'), null],
    ['Ctrl+PageDown', key('PageDown', { ctrlKey: true }), { kind: 'switch-sheet', step: 1 }],
    ['Ctrl+PageUp', key('PageUp', { ctrlKey: true }), { kind: 'switch-sheet', step: -1 }],
    ['PageDown alone', key('PageDown'), null],
  ])('%s', (_name, event, expected) => {
    expect(workspaceShortcut(event)).toEqual(expected);
  });
});

describe('installWorkspaceShortcuts', () => {
  let remove: (() => void) | undefined;
  afterEach(() => {
    remove?.();
    document.body.innerHTML = '';
  });

  const press = (target: EventTarget, init: KeyboardEventInit) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  };

  it('acts on its keys before anything below sees them; text fields and open dialogs keep their keys', () => {
    const openFiles = vi.fn();
    const switchSheet = vi.fn();
    remove = installWorkspaceShortcuts(window, { openFiles, switchSheet });
    const grid = document.body.appendChild(document.createElement('div'));
    const gridKeys = vi.fn();
    grid.addEventListener('keydown', gridKeys);

    expect(press(grid, { code: 'Tab', key: 'Tab', ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(true);
    expect(switchSheet).toHaveBeenCalledWith(-1);
    expect(press(grid, { code: 'KeyO', key: 'o', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(openFiles).toHaveBeenCalledTimes(1);
    expect(gridKeys).not.toHaveBeenCalled();
    press(grid, { code: 'KeyC', key: 'c', ctrlKey: true });
    expect(gridKeys).toHaveBeenCalledTimes(1);

    const field = document.body.appendChild(document.createElement('input'));
    expect(press(field, { code: 'PageDown', key: 'PageDown', ctrlKey: true }).defaultPrevented).toBe(false);
    // No text field takes Ctrl+O: it opens files from the search field too.
    expect(press(field, { code: 'KeyO', key: 'o', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(openFiles).toHaveBeenCalledTimes(2);
    const dialog = document.body.appendChild(document.createElement('div'));
    dialog.className = 'modal show';
    expect(press(grid, { code: 'KeyO', key: 'o', ctrlKey: true }).defaultPrevented).toBe(false);
    expect(press(field, { code: 'KeyO', key: 'o', ctrlKey: true }).defaultPrevented).toBe(false);
    expect(openFiles).toHaveBeenCalledTimes(2);
    expect(switchSheet).toHaveBeenCalledTimes(1);

    remove();
    remove = undefined;
    dialog.remove();
    expect(press(grid, { code: 'KeyO', key: 'o', ctrlKey: true }).defaultPrevented).toBe(false);
  });
});
