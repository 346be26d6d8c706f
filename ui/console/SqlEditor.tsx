// The SQL editor: CodeMirror with the SQL language of SQLite, line numbers, folding, word wrap and 14 px text,
// completing keywords, table names and their cell columns. Ctrl+Enter is the editor's own binding, ahead of
// its default ones (which would insert a line): it runs the query and keeps the key from the window, so one
// press runs once. The editor's other bindings keep their keys (Ctrl+F opens its search, Escape closes it).
//
// Loaded lazily from the program's own bundle; the console shows a short text in its place meanwhile.

import { sql, SQLite } from '@codemirror/lang-sql';
import CodeMirror, { EditorView, Prec, type Extension } from '@uiw/react-codemirror';
import { useMemo, useRef } from 'react';
import type { CompletionSchema } from './completionSchema';
import { isRunKey } from './consoleKeys';

export interface SqlEditorProps {
  value: string;
  onChange(value: string): void;
  onRun(): void;
  schema: CompletionSchema;
}

const textSize = EditorView.theme({ '&': { fontSize: '14px' } });

export default function SqlEditor({ value, onChange, onRun, schema }: SqlEditorProps) {
  const run = useRef(onRun);
  run.current = onRun;

  const runKey = useMemo(
    () =>
      Prec.highest(
        EditorView.domEventHandlers({
          keydown(event) {
            if (!isRunKey(event)) return false;
            event.preventDefault();
            event.stopPropagation();
            run.current();
            return true;
          },
        }),
      ),
    [],
  );

  const extensions = useMemo<Extension[]>(
    () => [sql({ dialect: SQLite, schema, upperCaseKeywords: true }), EditorView.lineWrapping, textSize, runKey],
    [schema, runKey],
  );

  return (
    <CodeMirror
      className="sql-editor"
      value={value}
      onChange={onChange}
      extensions={extensions}
      theme="light"
      height="calc(100vh - 100px)"
      autoFocus
      basicSetup={{ lineNumbers: true, foldGutter: true, autocompletion: true, searchKeymap: true }}
    />
  );
}
