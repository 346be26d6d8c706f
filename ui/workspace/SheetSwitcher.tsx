// The menu of every open sheet by its full name, opening upwards from the tab bar. Its tooltip stays away
// while the menu is open, so it never covers an item.

import { useState } from 'react';
import { Dropdown } from 'react-bootstrap';
import type { FileEntry } from './fileList';
import Hint from '../common/Hint';

interface SheetSwitcherProps {
  files: FileEntry[];
  active: string;
  onChoose(table: string): void;
}

export default function SheetSwitcher({ files, active, onChoose }: SheetSwitcherProps) {
  const [open, setOpen] = useState(false);
  return (
    <Dropdown drop="up" className="d-inline-block" show={open} onToggle={(next) => setOpen(next)}>
      <Hint text="シート切り替え" keys="Ctrl+Tab / Ctrl+Shift+Tab" placement="top" suppressed={open}>
        <Dropdown.Toggle variant="link" size="sm" className="sheet-bar-button" aria-label="シート切り替え">
          <i className="bi bi-list" aria-hidden="true" />
        </Dropdown.Toggle>
      </Hint>
      <Dropdown.Menu className="sheet-switcher-menu">
        {files.map((file) => (
          <Dropdown.Item
            key={file.table}
            active={file.table === active}
            onClick={() => onChoose(file.table)}
            data-table={file.table}
          >
            {file.name}
            {file.table === active && <i className="bi bi-check ms-2" aria-hidden="true" />}
          </Dropdown.Item>
        ))}
      </Dropdown.Menu>
    </Dropdown>
  );
}
