// The SQL editor: CodeMirror with the SQL language of SQLite, line numbers, folding, word wrap and 14 px text,
// completing keywords, table names and their columns (also by the display names the sheet view shows), its
// own texts in Japanese. Ctrl+Enter is the editor's own binding, ahead of its default ones (which would insert
// a line): it runs the query and keeps the key from the window, so one press runs once. F1 shows the list of
// the editor's commands and keys; the other bindings keep their keys (Ctrl+F opens the search panel, Escape
// closes it). The place of a failed run's fault is marked as an error in the text.
//
// Loaded lazily from the program's own bundle; the console shows a short text in its place meanwhile.

import { sql, SQLite } from '@codemirror/lang-sql';
import { setDiagnostics } from '@codemirror/lint';
import CodeMirror, { EditorView, keymap, Prec, type Extension } from '@uiw/react-codemirror';
import { useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type Ref } from 'react';
import { completionNamespace, type CatalogTable } from './catalog';
import { isRunKey } from './consoleKeys';
import { COMMAND_LIST_KEY, EDITOR_BINDINGS } from './editorCommands';
import { japanesePhrases } from './editorPhrases';

/** A fault to mark in the text: positions in the editor's text and what to say about it. */
export interface FaultMark {
  from: number;
  to: number;
  message: string;
}

/** What the console does with the editor from outside. */
export interface SqlEditorHandle {
  /** Puts `text` in place of the selection (at the cursor) and gives the editor the focus. */
  insert(text: string): void;
}

export interface SqlEditorProps {
  value: string;
  onChange(value: string): void;
  onRun(): void;
  onShowCommands(): void;
  catalog: readonly CatalogTable[];
  /** the fault of the last run of this very text, or null */
  fault: FaultMark | null;
  handleRef?: Ref<SqlEditorHandle>;
}

const textSize = EditorView.theme({ '&': { fontSize: '14px' } });

// The editor's own bindings come from editorCommands, where the command list reads them too.
const SETUP = {
  lineNumbers: true,
  foldGutter: true,
  autocompletion: true,
  closeBracketsKeymap: false,
  defaultKeymap: false,
  searchKeymap: false,
  historyKeymap: false,
  foldKeymap: false,
  completionKeymap: false,
  lintKeymap: false,
};

export default function SqlEditor({ value, onChange, onRun, onShowCommands, catalog, fault, handleRef }: SqlEditorProps) {
  // The key bindings are made once; they call the latest handlers, kept here after each render.
  const actions = useRef({ onRun, onShowCommands });
  useLayoutEffect(() => {
    actions.current = { onRun, onShowCommands };
  });
  const [view, setView] = useState<EditorView | null>(null);

  useImperativeHandle(
    handleRef,
    () => ({
      insert(text: string) {
        if (!view) return;
        view.dispatch(view.state.replaceSelection(text), { scrollIntoView: true });
        view.focus();
      },
    }),
    [view],
  );

  // The hooks rule takes every function handed on while rendering for one that may run then; these run only
  // when CodeMirror sees a key.
  /* eslint-disable react-hooks/refs */
  const consoleKeys = useMemo(
    () =>
      Prec.highest([
        EditorView.domEventHandlers({
          keydown(event) {
            if (!isRunKey(event)) return false;
            event.preventDefault();
            event.stopPropagation();
            actions.current.onRun();
            return true;
          },
        }),
        keymap.of([
          {
            key: COMMAND_LIST_KEY,
            preventDefault: true,
            run: () => {
              actions.current.onShowCommands();
              return true;
            },
          },
        ]),
      ]),
    [],
  );
  /* eslint-enable react-hooks/refs */

  const extensions = useMemo<Extension[]>(
    () => [
      sql({ dialect: SQLite, schema: completionNamespace(catalog), upperCaseKeywords: true }),
      EditorView.lineWrapping,
      textSize,
      japanesePhrases,
      consoleKeys,
      keymap.of(EDITOR_BINDINGS),
    ],
    [catalog, consoleKeys],
  );

  // The fault's mark follows the fault (and goes when the text changes, since the fault is then another text's).
  useEffect(() => {
    if (!view) return;
    const length = view.state.doc.length;
    const marks = fault
      ? [{ from: Math.min(fault.from, length), to: Math.min(fault.to, length), severity: 'error' as const, message: fault.message }]
      : [];
    view.dispatch(setDiagnostics(view.state, marks));
    if (fault) view.dispatch({ effects: EditorView.scrollIntoView(Math.min(fault.from, length), { y: 'center' }) });
  }, [view, fault]);

  return (
    <CodeMirror
      className="sql-editor"
      value={value}
      onChange={onChange}
      extensions={extensions}
      theme="light"
      height="calc(100vh - 100px)"
      autoFocus
      indentWithTab={false}
      basicSetup={SETUP}
      onCreateEditor={setView}
    />
  );
}
