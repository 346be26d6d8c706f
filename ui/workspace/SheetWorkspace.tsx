// What the main window shows while at least one sheet is open. For now a plain list of the open sheets;
// the tab bar, the sheet view and the status bar take its place.

import type { FileEntry } from './fileList';

export interface SheetWorkspaceProps {
  files: FileEntry[];
  /** replaces the list by a function of the latest list */
  updateFiles: (change: (files: FileEntry[]) => FileEntry[]) => void;
  /** table of the sheet on screen */
  active: string;
  setActive: (table: string) => void;
}

export default function SheetWorkspace({ files, active, setActive }: SheetWorkspaceProps) {
  return (
    <div className="sheet-workspace" data-bs-theme="light">
      <ul className="list-group list-group-flush">
        {files.map((file) => (
          <li
            key={file.table}
            className={'list-group-item list-group-item-action' + (file.table === active ? ' active' : '')}
            aria-current={file.table === active}
            onClick={() => setActive(file.table)}
          >
            {file.name}
            {file.status === 'loading' && <span className="sheet-spinner ms-2" aria-hidden="true" />}
          </li>
        ))}
      </ul>
    </div>
  );
}
