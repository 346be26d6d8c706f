import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import Hint from './Hint';

const tooltip = () => document.querySelector('.tooltip.show')?.textContent ?? null;

afterEach(cleanup);

describe('Hint', () => {
  const renderHint = (suppressed = false) =>
    render(
      <>
        <Hint text="次のページを表示する" keys="Alt+→" suppressed={suppressed}>
          <button type="button">next</button>
        </Hint>
        <button type="button">other</button>
      </>,
    );

  it('shows on hover with its keys, goes when the pointer leaves or clicks', () => {
    renderHint();
    const next = screen.getByText('next');
    fireEvent.mouseEnter(next);
    expect(tooltip()).toBe('次のページを表示する' + 'Alt+→');
    fireEvent.mouseLeave(next);
    expect(tooltip()).toBeNull();
    fireEvent.mouseEnter(next);
    fireEvent.mouseDown(next);
    expect(tooltip()).toBeNull();
  });

  it('shows on focus moved by the keyboard, not on focus that a click or a chosen item gave back', () => {
    renderHint();
    const next = screen.getByText('next');
    // Focus put back after a click elsewhere (a menu item, a dialog's button).
    fireEvent.mouseDown(document.body);
    act(() => next.focus());
    expect(tooltip()).toBeNull();
    act(() => screen.getByText('other').focus());
    // Enter in a dialog, then the focus comes back: still not the user moving the focus.
    fireEvent.keyDown(window, { key: 'Enter' });
    act(() => next.focus());
    expect(tooltip()).toBeNull();
    act(() => screen.getByText('other').focus());
    fireEvent.keyDown(window, { key: 'Tab' });
    act(() => next.focus());
    expect(tooltip()).toBe('次のページを表示する' + 'Alt+→');
    act(() => screen.getByText('other').focus());
    expect(tooltip()).toBeNull();
  });

  it('never shows while suppressed (its menu is open)', () => {
    const { rerender } = renderHint(true);
    fireEvent.mouseEnter(screen.getByText('next'));
    expect(tooltip()).toBeNull();
    rerender(
      <>
        <Hint text="次のページを表示する" keys="Alt+→" suppressed={false}>
          <button type="button">next</button>
        </Hint>
        <button type="button">other</button>
      </>,
    );
    expect(tooltip()).toBe('次のページを表示する' + 'Alt+→');
  });
});
