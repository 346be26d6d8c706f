// The question asked before something the user chose would throw away edits not yet written to the sheet
// (another page, another page size, a reload, another sheet, closing its tab): one question at a time, with
// the action that waits for the answer.

import { useCallback, useState } from 'react';
import DiscardEditsDialog from './editing/DiscardEditsDialog';

export function useDiscardQuestion() {
  const [question, setQuestion] = useState<{ count: number; proceed: () => void } | null>(null);

  /** Runs `proceed` at once when nothing is pending (`count` is 0), or after the user agreed to throw away. */
  const askFirst = useCallback((count: number, proceed: () => void) => {
    if (count === 0) proceed();
    else setQuestion({ count, proceed });
  }, []);

  const dialog = (
    <DiscardEditsDialog
      count={question?.count ?? null}
      onKeep={() => setQuestion(null)}
      onDiscard={() => {
        question?.proceed();
        setQuestion(null);
      }}
    />
  );
  return { askFirst, dialog };
}
