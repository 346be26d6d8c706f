// What the main window shows while at least one sheet is open: the sheet area with the view of the active
// sheet, the tab bar (new-sheet and open-file buttons, sheet switcher, tabs), the status bar, the new-sheet
// dialog and the loading notices. Only the active sheet has a view; leaving a sheet drops its view, but not
// where the user was in it (see viewStateCache); closing the sheet drops that too. Leaving or closing the
// active sheet while it has edits not yet written to it asks first whether to throw them away.

import '../style/workspace.css';
import { useCallback, useState } from 'react';
import { Button } from 'react-bootstrap';
import SheetView from '../sheet/SheetView';
import { useDiscardQuestion } from '../sheet/useDiscardQuestion';
import { forgetSheet } from '../sheet/viewStateCache';
import { invoke } from '../transport';
import type { FileEntry } from './fileList';
import Hint from '../common/Hint';
import LoadingToasts from './LoadingToasts';
import NewSheetDialog from './NewSheetDialog';
import { newSheetName } from './newSheet';
import SheetSwitcher from './SheetSwitcher';
import SheetTabs from './SheetTabs';
import StatusBar from './StatusBar';
import { INITIAL_WORKSPACE_STATUS, type WorkspaceStatus } from './workspaceStatus';

export interface SheetWorkspaceProps {
  files: FileEntry[];
  /** replaces the list by a function of the latest list */
  updateFiles: (change: (files: FileEntry[]) => FileEntry[]) => void;
  /** table of the sheet on screen */
  active: string;
  setActive: (table: string) => void;
  /** the core renamed a sheet's table */
  renameTable?: (oldTable: string, newTable: string) => void;
  /** runs the open-file dialog, as the welcome screen's button does */
  onOpenFiles: () => void;
}

export default function SheetWorkspace({
  files,
  updateFiles,
  active,
  setActive,
  renameTable,
  onOpenFiles,
}: SheetWorkspaceProps) {
  const [status, setStatus] = useState<WorkspaceStatus>(INITIAL_WORKSPACE_STATUS);
  const [newSheetOpen, setNewSheetOpen] = useState(false);
  // Pending changes of the active sheet's view, and the tab action waiting for "throw them away?".
  const [activePending, setActivePending] = useState(0);
  const discard = useDiscardQuestion();

  const closeSheet = useCallback(
    (table: string) => {
      invoke('invoke_remove', { table }).then(
        () => {
          forgetSheet(table);
          updateFiles((latest) => latest.filter((f) => f.table !== table));
        },
        () => {
          // The tab stays.
        },
      );
    },
    [updateFiles],
  );

  const createSheet = useCallback(
    (column: number, record: number) => {
      invoke('invoke_create_sheet', { column, record }).then(
        (table) =>
          updateFiles((latest) => [
            ...latest,
            { table, name: newSheetName(column, record), path: '', status: 'loaded' },
          ]),
        (err: unknown) => console.error('新しいシート作成エラー:', err),
      );
    },
    [updateFiles],
  );

  const activeEntry = files.find((f) => f.table === active);

  /** Runs `proceed` at once, or, when it drops the active view with edits, after the user agreed. */
  const askFirst = (dropsActiveView: boolean, proceed: () => void) => {
    discard.askFirst(dropsActiveView ? activePending : 0, proceed);
  };
  const chooseSheet = (table: string) => askFirst(table !== active, () => setActive(table));
  const closeTab = (table: string) => askFirst(table === active, () => closeSheet(table));

  return (
    <div className="sheet-workspace">
      <div className="sheet-area">
        {activeEntry && (
          <SheetView
            key={activeEntry.table}
            entry={activeEntry}
            updateFiles={updateFiles}
            updateStatus={setStatus}
            onPendingCount={setActivePending}
            onRenamed={renameTable}
          />
        )}
      </div>
      <div className="sheet-tab-bar">
        <div className="sheet-tab-controls">
          <Hint text="新しいシートを追加" placement="top">
            <Button
              variant="link"
              size="sm"
              className="sheet-bar-button"
              aria-label="新しいシートを追加"
              onClick={() => setNewSheetOpen(true)}
            >
              <i className="bi bi-plus-lg" aria-hidden="true" />
            </Button>
          </Hint>
          <Hint text="ファイルを開く" keys="Ctrl+O" placement="top">
            <Button
              variant="link"
              size="sm"
              className="sheet-bar-button"
              aria-label="ファイルを開く"
              aria-keyshortcuts="Control+O"
              onClick={onOpenFiles}
            >
              <i className="bi bi-folder2-open" aria-hidden="true" />
            </Button>
          </Hint>
          <SheetSwitcher files={files} active={active} onChoose={chooseSheet} />
        </div>
        <SheetTabs files={files} active={active} onChoose={chooseSheet} onClose={closeTab} />
      </div>
      <StatusBar status={status} updateStatus={setStatus} files={files} updateFiles={updateFiles} />
      <NewSheetDialog show={newSheetOpen} onClose={() => setNewSheetOpen(false)} onCreate={createSheet} />
      <LoadingToasts files={files} />
      {discard.dialog}
    </div>
  );
}
