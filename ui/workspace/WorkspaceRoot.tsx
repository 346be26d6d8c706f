// Root of the main window: the welcome screen while no sheet is open, the sheet workspace otherwise, and the
// waiting overlay until the start-up is done. Holds the list of open sheets and which one is on screen.

import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../transport';
import { chooseFiles } from './chooseFiles';
import { currentTheme, type Theme } from './colorScheme';
import {
  activate,
  appendSheet,
  baseName,
  markFailed,
  markLoaded,
  updateList,
  type FileEntry,
  type OpenSheets,
} from './fileList';
import LoadingOverlay from './LoadingOverlay';
import SheetWorkspace from './SheetWorkspace';
import { startWorkspace } from './startWorkspace';
import WelcomeScreen from './WelcomeScreen';

export default function WorkspaceRoot() {
  const [theme, setTheme] = useState<Theme>(currentTheme);
  const [sheets, setSheets] = useState<OpenSheets>({ files: [], active: null });
  const [starting, setStarting] = useState(true);
  // A small file can finish loading before the answer naming its table is handled; remembering the
  // finished (or failed) tables lets such an entry start in its final state instead of waiting for an event
  // already gone.
  const finishedTables = useRef(new Set<string>());
  const failedTables = useRef(new Map<string, string>());

  const openPath = useCallback((path: string) => {
    invoke('invoke_open', { file: path })
      .then((table) => {
        const failure = failedTables.current.get(table);
        const entry: FileEntry =
          failure !== undefined
            ? { table, name: baseName(path), path, status: 'error', message: failure }
            : { table, name: baseName(path), path, status: finishedTables.current.has(table) ? 'loaded' : 'loading' };
        setSheets((latest) => appendSheet(latest, entry));
      })
      .catch(() => {
        // The core refused the file: no sheet, no message.
      });
  }, []);

  const sheetLoaded = useCallback((table: string) => {
    finishedTables.current.add(table);
    setSheets((latest) => updateList(latest, (files) => markLoaded(files, table)));
  }, []);

  const sheetFailed = useCallback((table: string, message: string) => {
    failedTables.current.set(table, message);
    setSheets((latest) => updateList(latest, (files) => markFailed(files, table, message)));
  }, []);

  useEffect(
    () => startWorkspace({ setTheme, openPath, sheetLoaded, sheetFailed, started: () => setStarting(false) }),
    [openPath, sheetLoaded, sheetFailed],
  );

  const updateFiles = useCallback((change: (files: FileEntry[]) => FileEntry[]) => {
    setSheets((latest) => updateList(latest, change));
  }, []);

  const setActive = useCallback((table: string) => {
    setSheets((latest) => activate(latest, table));
  }, []);

  const openFromDialog = useCallback(() => {
    chooseFiles().then(
      (paths) => paths.forEach(openPath),
      (err: unknown) => console.error('ファイル選択エラー:', err),
    );
  }, [openPath]);

  const { files, active } = sheets;
  return (
    <>
      {files.length > 0 ? (
        <SheetWorkspace
          files={files}
          updateFiles={updateFiles}
          active={active ?? files[0].table}
          setActive={setActive}
        />
      ) : (
        <WelcomeScreen theme={theme} onOpenFiles={openFromDialog} />
      )}
      {starting && <LoadingOverlay />}
    </>
  );
}
