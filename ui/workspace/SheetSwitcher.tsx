// The menu of every open sheet by its full name, opening upwards from the tab bar.

import { Dropdown, OverlayTrigger, Tooltip } from 'react-bootstrap';
import type { FileEntry } from './fileList';

interface SheetSwitcherProps {
  files: FileEntry[];
  active: string;
  onChoose(table: string): void;
}

export default function SheetSwitcher({ files, active, onChoose }: SheetSwitcherProps) {
  return (
    <Dropdown drop="up" className="d-inline-block">
      <OverlayTrigger placement="top" overlay={<Tooltip>シート切り替え</Tooltip>}>
        <Dropdown.Toggle variant="link" size="sm" className="sheet-bar-button" aria-label="シート切り替え">
          <i className="bi bi-list" aria-hidden="true" />
        </Dropdown.Toggle>
      </OverlayTrigger>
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
