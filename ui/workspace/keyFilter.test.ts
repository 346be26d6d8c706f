import { afterEach, describe, expect, it } from 'vitest';
import { installKeyFilter, isBlockedKey } from './keyFilter';

describe('isBlockedKey', () => {
  it.each([
    // code, ctrl, blocked
    ['KeyS', true, true],
    ['KeyF', true, true],
    ['KeyR', true, true],
    ['KeyS', false, false],
    ['KeyC', true, false],
    ['KeyV', true, false],
    ['Escape', false, true],
    ['F1', false, true],
    ['F3', false, true],
    ['F4', false, false],
    ['F4', true, false],
    ['F5', false, true],
    ['F5', true, true],
    ['F12', false, true],
    ['Enter', false, false],
  ] as const)('%s ctrl=%s -> %s', (code, ctrlKey, blocked) => {
    expect(isBlockedKey({ code, ctrlKey })).toBe(blocked);
  });
});

describe('installKeyFilter', () => {
  let remove: (() => void) | undefined;
  afterEach(() => remove?.());

  const press = (init: KeyboardEventInit) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    document.body.dispatchEvent(event);
    return event;
  };

  it('matches the physical key, whatever Shift, Alt or the layout make of it', () => {
    remove = installKeyFilter(window);
    // Ctrl+Shift+S: the key reports "S"; on another layout the same key may report another letter.
    expect(press({ code: 'KeyS', key: 'S', ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(true);
    expect(press({ code: 'KeyS', key: 'o', ctrlKey: true, altKey: true }).defaultPrevented).toBe(true);
    expect(press({ code: 'KeyO', key: 's', ctrlKey: true }).defaultPrevented).toBe(false);
    expect(press({ code: 'F4', key: 'F4' }).defaultPrevented).toBe(false);
  });

  it('lets the key reach listeners below the window untouched', () => {
    remove = installKeyFilter(window);
    let seenPrevented: boolean | undefined;
    const onKey = (e: KeyboardEvent) => (seenPrevented = e.defaultPrevented);
    document.addEventListener('keydown', onKey);
    const event = press({ code: 'Escape', key: 'Escape' });
    document.removeEventListener('keydown', onKey);
    expect(seenPrevented).toBe(false);
    expect(event.defaultPrevented).toBe(true);
  });

  it('suppresses the context menu, and the removal undoes both', () => {
    remove = installKeyFilter(window);
    const menu = () => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(menu()).toBe(true);
    remove();
    remove = undefined;
    expect(menu()).toBe(false);
    expect(press({ code: 'F5', key: 'F5' }).defaultPrevented).toBe(false);
  });
});
