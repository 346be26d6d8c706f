// The query console lives in a window of its own, opened once and focused afterwards.

import { shell } from '../transport';

export const CONSOLE_LABEL = 'editor-sql';

export async function openQueryConsole(): Promise<void> {
  const windows = await shell.listWindows();
  if (windows.some((w) => w.label === CONSOLE_LABEL)) {
    await shell.focusWindow(CONSOLE_LABEL);
    return;
  }
  const version = await shell.version();
  await shell.createWindow({
    label: CONSOLE_LABEL,
    url: '/editor/sql',
    width: 800,
    height: 480,
    title: 'Sheetlark v' + version + ' - SQL Editor',
  });
}
