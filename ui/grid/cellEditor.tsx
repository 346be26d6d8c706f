// The cell editor the grid opens (F2, a double-click, typing): the library's text entry, opening with the
// caret after the text as spreadsheets do (the library's own editor selects the whole text, so the next key
// would replace it).

import {
  GridCellKind,
  TextCellEntry,
  type GridCell,
  type ProvideEditorCallback,
  type ProvideEditorComponent,
  type TextCell,
} from '@glideapps/glide-data-grid';
import { useRef } from 'react';

// A text cell's editor that opens with the caret after the text. An edit started by typing a character opens
// with that character as its text, so typing still replaces the cell. A double-click opens the editor under
// the pointer, and the end of that double-click would select the word there: until the user does something
// else in the editor, a release that ends a double-click puts the caret back at the end.
const TextEditorAtEnd: ProvideEditorComponent<TextCell> = ({ value, onChange, validatedSelection }) => {
  const opening = useRef(true);
  const onPointer = (e: React.MouseEvent<HTMLTextAreaElement>) => {
    if (!opening.current) return;
    if (e.detail < 2) {
      opening.current = false;
      return;
    }
    e.preventDefault();
    const end = e.currentTarget.value.length;
    e.currentTarget.setSelectionRange(end, end);
  };
  return (
    <TextCellEntry
      highlight={false}
      autoFocus={value.readonly !== true}
      disabled={value.readonly === true}
      altNewline
      value={value.data}
      validatedSelection={validatedSelection}
      onChange={(e: React.ChangeEvent<HTMLTextAreaElement>) => onChange({ ...value, data: e.target.value })}
      onKeyDown={() => {
        opening.current = false;
      }}
      onMouseUp={onPointer}
      onDoubleClick={onPointer}
    />
  );
};
export const provideEditor: ProvideEditorCallback<GridCell> = (cell) =>
  cell.kind === GridCellKind.Text
    ? {
        editor: TextEditorAtEnd as unknown as ProvideEditorComponent<GridCell>,
        disablePadding: cell.allowWrapping === true,
        styleOverride: cell.allowWrapping === true ? { padding: '3px 8.5px' } : undefined,
      }
    : undefined;
