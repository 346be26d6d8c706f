// Root of the main window: the welcome screen while no sheet is open, the sheet workspace otherwise, and the
// waiting overlay until the start-up is done. Holds the list of open sheets and which one is on screen, tells
// it to the query console, and gives the whole window the system's light or dark colours.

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
  renameSheet,
  switchSheet,
  updateList,
  type FileEntry,
  type OpenSheets,
} from './fileList';
import LoadingOverlay from './LoadingOverlay';
import { OpenQueue } from './openQueue';
import { useSheetDirectory } from './sheetDirectory';
import SheetWorkspace from './SheetWorkspace';
import { startWorkspace } from './startWorkspace';
import WelcomeScreen from './WelcomeScreen';

/** A path the core accepted, with the table name it gave. */
interface Opened {
  table: string;
  path: string;
}

export default function WorkspaceRoot() {
  const [theme, setTheme] = useState<Theme>(currentTheme);
  const [sheets, setSheets] = useState<OpenSheets>({ files: [], active: null });
  const [starting, setStarting] = useState(true);
  // A small file can finish loading before the answer naming its table is handled; remembering the
  // finished (or failed) tables lets such an entry start in its final state instead of waiting for an event
  // already gone.
  const finishedTables = useRef(new Set<string>());
  const failedTables = useRef(new Map<string, string>());
  // Sheets join the list in the order their paths were given, whatever order the answers come in.
  const openQueue = useRef(new OpenQueue<Opened>());

  useEffect(() => {
    document.documentElement.setAttribute('data-bs-theme', theme);
  }, [theme]);

  const addOpened = useCallback((ready: Opened[]) => {
    if (ready.length === 0) return;
    const entries = ready.map(({ table, path }): FileEntry => {
      const failure = failedTables.current.get(table);
      if (failure !== undefined) return { table, name: baseName(path), path, status: 'error', message: failure };
      return { table, name: baseName(path), path, status: finishedTables.current.has(table) ? 'loaded' : 'loading' };
    });
    setSheets((latest) => entries.reduce(appendSheet, latest));
  }, []);

  const openPath = useCallback(
    (path: string) => {
      const ticket = openQueue.current.reserve();
      invoke('invoke_open', { file: path }).then(
        (table) => addOpened(openQueue.current.settle(ticket, { table, path })),
        // The core refused the file: no sheet, no message; the sheets after it may join now.
        () => addOpened(openQueue.current.settle(ticket, null)),
      );
    },
    [addOpened],
  );

  const sheetLoaded = useCallback((table: string) => {
    finishedTables.current.add(table);
    setSheets((latest) => updateList(latest, (files) => markLoaded(files, table)));
  }, []);

  const sheetFailed = useCallback((table: string, message: string) => {
    failedTables.current.set(table, message);
    setSheets((latest) => updateList(latest, (files) => markFailed(files, table, message)));
  }, []);

  const openFromDialog = useCallback(() => {
    chooseFiles().then(
      (paths) => paths.forEach(openPath),
      (err: unknown) => console.error('ファイル選択エラー:', err),
    );
  }, [openPath]);

  const switchTo = useCallback((step: 1 | -1) => setSheets((latest) => switchSheet(latest, step)), []);

  useEffect(
    () =>
      startWorkspace({
        setTheme,
        openPath,
        sheetLoaded,
        sheetFailed,
        openFiles: openFromDialog,
        switchSheet: switchTo,
        started: () => setStarting(false),
      }),
    [openPath, sheetLoaded, sheetFailed, openFromDialog, switchTo],
  );

  const updateFiles = useCallback((change: (files: FileEntry[]) => FileEntry[]) => {
    setSheets((latest) => updateList(latest, change));
  }, []);

  const renameTable = useCallback((oldTable: string, newTable: string) => {
    setSheets((latest) => renameSheet(latest, oldTable, newTable));
  }, []);

  const setActive = useCallback((table: string) => {
    setSheets((latest) => activate(latest, table));
  }, []);

  const { files, active } = sheets;
  // The query console names the sheets and their columns as the tabs and headers here do.
  useSheetDirectory(files);
  return (
    <>
      {files.length > 0 ? (
        <SheetWorkspace
          files={files}
          updateFiles={updateFiles}
          active={active ?? files[0].table}
          setActive={setActive}
          renameTable={renameTable}
          onOpenFiles={openFromDialog}
        />
      ) : (
        <WelcomeScreen theme={theme} onOpenFiles={openFromDialog} />
      )}
      {starting && <LoadingOverlay />}
    </>
  );
}
