import { afterEach, describe, expect, it, vi } from 'vitest';
import { installConsoleKeys, runsFromWindow } from './consoleKeys';

const key = (code: string, ctrlKey = false, more: KeyboardEventInit = {}) =>
  new KeyboardEvent('keydown', { code, ctrlKey, cancelable: true, bubbles: true, ...more });

describe('console keys', () => {
  let remove = () => {};
  afterEach(() => remove());

  it.each([
    ['Ctrl+Enter', key('Enter', true), true, true],
    ['Ctrl+Shift+Alt+Enter', key('Enter', true, { shiftKey: true, altKey: true }), true, true],
    ['Ctrl+Enter of the number pad', key('NumpadEnter', true), true, true],
    ['Enter alone', key('Enter'), false, false],
    ['Ctrl+S', key('KeyS', true), false, true],
    ['F5', key('F5'), false, true],
    ['Escape', key('Escape'), false, true],
    ['F4 stays usable', key('F4'), false, false],
    ['Ctrl+C stays usable', key('KeyC', true), false, false],
  ])('%s: runs %s, default prevented %s', (_name, event, runs, prevented) => {
    const run = vi.fn();
    remove = installConsoleKeys(run);
    window.dispatchEvent(event);
    expect(run).toHaveBeenCalledTimes(runs ? 1 : 0);
    expect(event.defaultPrevented).toBe(prevented);
  });

  it('a Ctrl+Enter the editor has run already is not run again', () => {
    const handled = key('Enter', true);
    handled.preventDefault();
    expect(runsFromWindow(handled)).toBe(false);
    const run = vi.fn();
    remove = installConsoleKeys(run);
    window.dispatchEvent(handled);
    expect(run).not.toHaveBeenCalled();
  });

  it('keeps the web view context menu away', () => {
    remove = installConsoleKeys(() => {});
    const menu = new MouseEvent('contextmenu', { cancelable: true, bubbles: true });
    window.dispatchEvent(menu);
    expect(menu.defaultPrevented).toBe(true);
  });
});
