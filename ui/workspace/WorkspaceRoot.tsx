// Root of the main window: the welcome screen while no sheet is open, the sheet workspace otherwise, and the
// waiting overlay until the start-up is done. Holds the list of open sheets and which one is on screen, tells
// it to the query console, and gives the whole window the system's light or dark colours. A file the core
// found not to look like text is loaded only once the user said so (one question at a time, in the order the
// files were given).

import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, NOT_TEXT_FILE, shell } from '../transport';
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
import NotTextFileDialog from './NotTextFileDialog';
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
  // Files waiting for the answer to "load it although it does not look like text?", first asked first.
  const [notText, setNotText] = useState<string[]>([]);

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

  // `binary`: load the file even when it does not look like text.
  const openFile = useCallback(
    (path: string, binary: boolean) => {
      const ticket = openQueue.current.reserve();
      invoke('invoke_open', binary ? { file: path, binary } : { file: path }).then(
        (table) => addOpened(openQueue.current.settle(ticket, { table, path })),
        // The core refused the file: no sheet; the sheets after it may join now. A file that does not look
        // like text waits for the user's answer.
        (error: unknown) => {
          addOpened(openQueue.current.settle(ticket, null));
          if (error === NOT_TEXT_FILE) setNotText((list) => [...list, path]);
        },
      );
    },
    [addOpened],
  );
  const openPath = useCallback((path: string) => openFile(path, false), [openFile]);
  const answerNotText = (load: boolean) => {
    const [path] = notText;
    setNotText((list) => list.slice(1));
    if (load && path !== undefined) openFile(path, true);
  };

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
  // Leaving the page (in a browser: a reload, a closed tab) drops the open sheets from the screen and any edits
  // not yet committed; the user is asked first.
  const anyOpen = files.length > 0;
  useEffect(() => {
    shell.askBeforeLeaving(anyOpen);
  }, [anyOpen]);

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
      <NotTextFileDialog path={notText[0] ?? null} onLoad={() => answerNotText(true)} onCancel={() => answerNotText(false)} />
      {starting && <LoadingOverlay />}
    </>
  );
}
