// The sheet view's unsaved edits (editing/pendingEdits.ts) as a hook: every grid action that can be undone
// becomes one pending change; the commit sends them all at once, and a failed commit says why and keeps them.
// After a commit the rows stay, taking no edits, until the page comes again (rows added in the view have their
// real ids only in the sheet). `editsRef` is the latest state, for callbacks and answers that outlive a render.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { invoke } from '../../transport';
import {
  applyCellChanges,
  applyRowInsertion,
  applyRowRemoval,
  commitStatements,
  committedEditState,
  pageEditState,
  pendingCount,
  redoEdit,
  undoEdit,
  type EditContext,
  type EditState,
} from '../editing/pendingEdits';
import type { CellChange, ChangeSource, GridRange } from '../../grid/gridTypes';
import { rowsOfRanges } from '../../grid/gridSelection';

interface Options {
  table: string;
  /** cell columns of the grid's columns in screen order, as they are now */
  shownOrigins: () => string[];
  /** told how many changes are pending whenever that changes */
  onPendingCount?: (count: number) => void;
}

export type PendingEdits = ReturnType<typeof usePendingEdits>;

export function usePendingEdits(options: Options) {
  const { table, onPendingCount } = options;
  const [edits, setEditState] = useState<EditState>(() => pageEditState([], [], -1));
  const editsRef = useRef(edits);
  const [committing, setCommitting] = useState(false);
  const [commitError, setCommitError] = useState<string | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  const latest = useRef(options);
  useLayoutEffect(() => {
    latest.current = options;
  });

  const updateEdits = useCallback((change: (state: EditState) => EditState) => {
    const next = change(editsRef.current);
    if (next === editsRef.current) return;
    editsRef.current = next;
    setEditState(next);
  }, []);

  const context = useCallback((): EditContext => ({ table, shownOrigins: latest.current.shownOrigins() }), [table]);

  /** A page arrived: its rows (by id and ordinal) are the rows edits address; nothing is pending. */
  const pageArrived = useCallback(
    (ids: number[], ordinals: number[], rows: number) => {
      updateEdits((old) => pageEditState(ids, ordinals, old.nextTempId, rows));
      setCommitError(null);
    },
    [updateEdits],
  );

  const onAfterChange = useCallback(
    (changes: CellChange[], _source: ChangeSource) => {
      updateEdits((s) => applyCellChanges(s, changes, context()));
    },
    [updateEdits, context],
  );
  const onAfterUndo = useCallback(() => {
    updateEdits(undoEdit);
  }, [updateEdits]);
  const onAfterRedo = useCallback(() => {
    updateEdits(redoEdit);
  }, [updateEdits]);

  /** `count` rows were put in at grid row `at` (the grid has them already). */
  const rowsInserted = useCallback(
    (at: number, count: number) => {
      updateEdits((s) => applyRowInsertion(s, at, count, context()));
    },
    [updateEdits, context],
  );
  /** The rows of `ranges` were taken out (the grid has taken them out already). */
  const rowsRemoved = useCallback(
    (ranges: readonly GridRange[]) => {
      const rows = rowsOfRanges([...ranges], editsRef.current.rows.length);
      updateEdits((s) => applyRowRemoval(s, rows, context(), Date.now() / 1000));
    },
    [updateEdits, context],
  );

  const pending = pendingCount(edits);
  useEffect(() => onPendingCount?.(pending), [pending, onPendingCount]);

  const committingRef = useRef(false);
  /** Sends the pending changes; resolves to whether they went through (the page is then to be loaded again). */
  const commit = useCallback(async (): Promise<boolean> => {
    const list = commitStatements(editsRef.current, table);
    if (list.length === 0 || committingRef.current) return false;
    committingRef.current = true;
    setCommitting(true);
    try {
      await invoke('invoke_update', { table, list });
      if (!alive.current) return false;
      // The rows stay until the page comes again, taking no edits meanwhile; nothing is pending any more.
      updateEdits(committedEditState);
      setCommitError(null);
      return true;
    } catch (err) {
      // Nothing was applied: the edits stay pending, to be fixed or sent again.
      if (alive.current) setCommitError(String(err));
      return false;
    } finally {
      committingRef.current = false;
      if (alive.current) setCommitting(false);
    }
  }, [table, updateEdits]);

  const dismissCommitError = useCallback(() => setCommitError(null), []);

  return {
    edits,
    editsRef,
    pending,
    committing,
    commitError,
    dismissCommitError,
    updateEdits,
    pageArrived,
    onAfterChange,
    onAfterUndo,
    onAfterRedo,
    rowsInserted,
    rowsRemoved,
    commit,
  };
}
