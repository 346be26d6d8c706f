import { openSearchPanel } from '@codemirror/search';
import { forceLinting } from '@codemirror/lint';
import { act, cleanup, render } from '@testing-library/react';
import { EditorView, keymap } from '@uiw/react-codemirror';
import { createRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { commandList, keyLabel } from './editorCommands';
import { JAPANESE_PHRASES } from './editorPhrases';
import SqlEditor, { type SqlEditorHandle, type SqlEditorProps } from './SqlEditor';

afterEach(cleanup);

function mount(props: Partial<SqlEditorProps> = {}) {
  const handle = createRef<SqlEditorHandle>();
  const all: SqlEditorProps = {
    value: 'SELECT 1',
    onChange: vi.fn(),
    onRun: vi.fn(),
    onShowCommands: vi.fn(),
    catalog: [],
    fault: null,
    handleRef: handle,
    ...props,
  };
  const result = render(<SqlEditor {...all} />);
  const view = EditorView.findFromDOM(result.container.querySelector('.cm-editor') as HTMLElement)!;
  return { ...result, view, handle, props: all };
}

describe('the SQL editor', () => {
  it('shows its search panel in Japanese', () => {
    const { view, container } = mount();
    act(() => void openSearchPanel(view));
    const panel = container.querySelector('.cm-search')!;
    const texts = [
      ...[...panel.querySelectorAll('input[placeholder]')].map((e) => e.getAttribute('placeholder')),
      ...[...panel.querySelectorAll('button, label')].map((e) => e.textContent || e.getAttribute('aria-label')),
    ];
    expect(texts.length).toBeGreaterThan(5);
    const english = Object.keys(JAPANESE_PHRASES);
    expect(texts.filter((t) => t === null || english.includes(t) || /[A-Za-z]/.test(t))).toEqual([]);
  });

  it('binds no key the command list leaves out, and F1 shows the list', () => {
    const { view, props } = mount();
    const listed = new Set(commandList('linux').flatMap((g) => g.commands.map((c) => c.keys)));
    const bound = view.state
      .facet(keymap)
      .flat()
      .flatMap((b) => {
        const key = b.linux ?? b.key;
        if (key === undefined) return [];
        return b.shift ? [keyLabel(key), keyLabel('Shift-' + key)] : [keyLabel(key)];
      });
    expect(bound.filter((k) => !listed.has(k))).toEqual([]);

    view.contentDOM.dispatchEvent(new KeyboardEvent('keydown', { key: 'F1', code: 'F1', bubbles: true, cancelable: true }));
    expect(props.onShowCommands).toHaveBeenCalledTimes(1);
  });

  it('inserts a name at the cursor and marks a fault where it lies', async () => {
    const { view, handle, rerender, props } = mount();
    act(() => view.dispatch({ selection: { anchor: 7 } }));
    act(() => handle.current!.insert('"売上"'));
    expect(vi.mocked(props.onChange).mock.lastCall?.[0]).toBe('SELECT "売上"1');

    rerender(<SqlEditor {...props} value="SELEC 1" fault={{ from: 0, to: 5, message: 'near "SELEC": syntax error' }} />);
    await act(async () => void forceLinting(view));
    const marked = [...document.querySelectorAll('.cm-lintRange-error')].map((e) => e.textContent);
    expect(marked).toEqual(['SELEC']);
    rerender(<SqlEditor {...props} value="SELECT 1" fault={null} />);
    expect(document.querySelectorAll('.cm-lintRange-error')).toHaveLength(0);
  });
});
