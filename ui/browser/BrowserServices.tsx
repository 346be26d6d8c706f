// What the page draws itself when it runs in a browser (`sheetlark --serve`): the file dialog that stands in
// for the desktop's, and the progress of uploads. It registers them with the transport, which hands them the
// shell's dialog calls and the files dropped on the page; in the program's own window it draws nothing.

import { useEffect, useRef, useState } from 'react';
import { providePageServices, shellMode } from '../transport';
import FileDialog, { type FileDialogRequest } from './FileDialog';
import UploadProgress from './UploadProgress';
import { uploadFiles } from './uploads';
import '../style/browser.css';

type Answer = Promise<null | string | string[]> | null | string | string[];

interface OpenDialog {
  request: FileDialogRequest;
  answer(result: Answer): void;
}

export default function BrowserServices() {
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const open = useRef<OpenDialog | null>(null);

  useEffect(() => {
    if (shellMode !== 'browser') return;
    // One dialog at a time: a second call while one is open is answered as cancelled.
    const ask = (request: FileDialogRequest) =>
      new Promise<Answer>((resolve) => {
        if (open.current !== null) return resolve(null);
        const opened: OpenDialog = {
          request,
          answer: (result) => {
            open.current = null;
            setDialog(null);
            resolve(result);
          },
        };
        open.current = opened;
        setDialog(opened);
      });
    providePageServices({
      openDialog: async (options) => ask({ kind: 'open', ...options }),
      saveDialog: async (options) => {
        const result = await ask({ kind: 'save', ...options });
        return typeof result === 'string' ? result : null;
      },
      uploadDropped: uploadFiles,
    });
    return () => providePageServices(null);
  }, []);

  if (shellMode !== 'browser') return null;
  return (
    <>
      {dialog !== null && <FileDialog request={dialog.request} onDone={dialog.answer} />}
      <UploadProgress />
    </>
  );
}
