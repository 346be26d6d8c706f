// The list of the SQL editor's commands and their keys (F1 in the editor), by group, narrowed by what the user
// types in its field (a part of a command's name or of its keys).

import { useMemo, useState } from 'react';
import { Form, Table } from 'react-bootstrap';
import { commandList, currentKeyPlatform } from './editorCommands';
import DialogFrame from '../common/DialogFrame';

export default function CommandListDialog({ show, onClose }: { show: boolean; onClose(): void }) {
  const [filter, setFilter] = useState('');
  const groups = useMemo(() => commandList(currentKeyPlatform()), []);
  const wanted = filter.trim().toLowerCase();
  const shown = groups
    .map((g) => ({
      ...g,
      commands: g.commands.filter((c) => wanted === '' || c.name.toLowerCase().includes(wanted) || c.keys.toLowerCase().includes(wanted)),
    }))
    .filter((g) => g.commands.length > 0);

  return (
    <DialogFrame
      show={show}
      onHide={onClose}
      onExited={() => setFilter('')}
      scrollable
      className="command-list-dialog"
      size="lg"
      centered={false}
      title="エディタのコマンドとキー"
    >
      <Form.Control
        size="sm"
        placeholder="コマンド名またはキーで絞り込む"
        aria-label="コマンド名またはキーで絞り込む"
        value={filter}
        onChange={(e) => setFilter(e.target.value)}
        autoFocus
        className="mb-3"
      />
      {shown.length === 0 && <p className="text-muted">該当するコマンドはありません</p>}
      {shown.map((group) => (
        <section key={group.title} className="mb-3">
          <h6 className="fw-semibold">{group.title}</h6>
          <Table size="sm" className="mb-0 command-list-table">
            <tbody>
              {group.commands.map((c) => (
                <tr key={c.keys + c.name}>
                  <td className="command-list-keys">
                    <kbd>{c.keys}</kbd>
                  </td>
                  <td>{c.name}</td>
                </tr>
              ))}
            </tbody>
          </Table>
        </section>
      ))}
    </DialogFrame>
  );
}
