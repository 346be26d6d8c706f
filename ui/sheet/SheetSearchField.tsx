// The toolbar's search field: keeps the rows where any shown column contains the text. A search starts a
// moment after the user stops typing (or at once on Enter), so a word typed fast asks the core once; Escape
// clears the field and the search. How many rows match is told by the toolbar's total text.

import '../style/settings.css';
import { forwardRef, useEffect, useRef, useState } from 'react';
import { Form, InputGroup } from 'react-bootstrap';

/** A search starts this long after the last keystroke. */
export const SEARCH_DELAY_MS = 300;

interface SheetSearchFieldProps {
  /** the search the view applies now */
  search: string;
  onSearch(text: string): void;
}

const SheetSearchField = forwardRef<HTMLInputElement, SheetSearchFieldProps>(function SheetSearchField(
  { search, onSearch },
  ref,
) {
  const [text, setText] = useState(search);
  const timer = useRef<number | null>(null);
  // What a timer that fires later must compare with and call: the latest, not those of its render.
  const latest = useRef({ search, onSearch });
  latest.current = { search, onSearch };
  const searchFor = (value: string) => {
    if (value !== latest.current.search) latest.current.onSearch(value);
  };

  const cancelTimer = () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => cancelTimer, []);

  const searchNow = (value: string) => {
    cancelTimer();
    searchFor(value);
  };

  return (
    <InputGroup size="sm" className="sheet-search">
      <InputGroup.Text aria-hidden="true">
        <i className="bi bi-search" />
      </InputGroup.Text>
      <Form.Control
        ref={ref}
        type="text"
        aria-label="シート内を検索 (Ctrl+F)"
        aria-keyshortcuts="Control+F"
        placeholder="検索 (Ctrl+F)"
        value={text}
        onChange={(e) => {
          const value = e.target.value;
          setText(value);
          cancelTimer();
          timer.current = window.setTimeout(() => {
            timer.current = null;
            searchFor(value);
          }, SEARCH_DELAY_MS);
        }}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            searchNow(text);
          } else if (e.key === 'Escape') {
            e.preventDefault();
            setText('');
            searchNow('');
          }
        }}
      />
    </InputGroup>
  );
});

export default SheetSearchField;
