// The file dialog of the browser mode, standing in for the desktop's own: it lists the folders and files of
// the serving machine (starting in the Documents folder, or where the save dialog's default path points), and
// a path typed into the location field goes there. Opening also offers to upload files from the browser's
// machine instead. Saving asks before it replaces a file. It answers once: the chosen path or paths, or null
// when cancelled (an upload answers with the uploaded files once they have arrived).

import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { Alert, Button, Form, InputGroup, ListGroup, Spinner } from 'react-bootstrap';
import { server, type FileFilter, type FolderEntry } from '../transport';
import {
  dialogReducer,
  filterExtensions,
  initialDialogState,
  savePath,
  sizeText,
} from './fileDialogState';
import { uploadFiles } from './uploads';
import DialogFrame from '../common/DialogFrame';

export type FileDialogRequest =
  | { kind: 'open'; multiple: boolean; filters: FileFilter[] }
  | { kind: 'save'; defaultPath: string; filters: FileFilter[] };

export interface FileDialogProps {
  request: FileDialogRequest;
  /** the chosen path(s), null when cancelled; a promise when uploads are still on their way */
  onDone(result: Promise<null | string | string[]> | null | string | string[]): void;
}

const TITLES = { open: 'ファイルを開く', save: '名前を付けて保存' } as const;

export default function FileDialog({ request, onDone }: FileDialogProps) {
  const [state, dispatch] = useReducer(dialogReducer, initialDialogState);
  // The path a save would replace, while the user is asked about it.
  const [replacing, setReplacing] = useState<string | null>(null);
  const upload = useRef<HTMLInputElement>(null);
  const latestListing = useRef(0);
  const { filters } = request;
  const multiple = request.kind === 'open' && request.multiple;

  /** Lists `path`; with `acceptFile`, a file's path (typed, then Enter) is taken as the choice at once. */
  const list = useCallback(
    (path: string, filter: number, acceptFile = false) => {
      const ticket = ++latestListing.current;
      dispatch({ type: 'listing-asked' });
      server.listFolder(path, filterExtensions(filters, filter)).then(
        (listing) => {
          if (ticket !== latestListing.current) return;
          if (acceptFile && request.kind === 'open' && listing.selected !== undefined) {
            onDone(multiple ? [listing.selected] : listing.selected);
            return;
          }
          dispatch({ type: 'listed', listing });
        },
        (error) => ticket === latestListing.current && dispatch({ type: 'listing-failed', error: String(error) }),
      );
    },
    [filters, multiple, onDone, request.kind],
  );

  // The first listing, once, when the dialog opens; later ones follow the user.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    list(request.kind === 'save' ? request.defaultPath : '', 0);
  }, [list, request]);

  const folder = state.listing?.path ?? '';

  const save = async (target: string) => {
    // A folder's name goes into the folder; an existing file is replaced only when the user says so.
    try {
      const listing = await server.listFolder(target, []);
      if (listing.selected === undefined) return dispatch({ type: 'listed', listing });
      setReplacing(listing.selected);
    } catch {
      onDone(target);
    }
  };

  const accept = () => {
    if (request.kind === 'open') {
      if (state.selected.length > 0) onDone(multiple ? state.selected : state.selected[0]);
      return;
    }
    const target = savePath(state);
    if (target !== null) void save(target);
  };

  const clicked = (entry: FolderEntry, event: React.MouseEvent) => {
    if (entry.folder) return list(entry.path, state.filter);
    dispatch({ type: 'file-clicked', path: entry.path, name: entry.name, multiple, adding: event.ctrlKey || event.metaKey });
  };

  const doubleClicked = (entry: FolderEntry) => {
    if (entry.folder) return;
    if (request.kind === 'open') onDone(multiple ? [entry.path] : entry.path);
    else void save(entry.path);
  };

  const uploadChosen = (files: FileList | null) => {
    const chosen = [...(files ?? [])];
    if (chosen.length === 0) return;
    onDone(uploadFiles(chosen).then((paths) => (paths.length === 0 ? null : multiple ? paths : paths[0])));
  };

  const acceptLabel = request.kind === 'open' ? '開く' : '保存';
  const canAccept = request.kind === 'open' ? state.selected.length > 0 : savePath(state) !== null;

  return (
    <DialogFrame
      show
      onHide={() => onDone(null)}
      size="lg"
      className="browser-file-dialog"
      scrollable
      title={TITLES[request.kind]}
      footer={
        <>
          <Button variant="secondary" onClick={() => onDone(null)}>
            キャンセル
          </Button>
          <Button variant="primary" disabled={!canAccept || replacing !== null} onClick={accept}>
            {acceptLabel}
          </Button>
        </>
      }
    >
      <Form
        onSubmit={(event) => {
          event.preventDefault();
          if (state.location.trim() !== '') list(state.location.trim(), state.filter, true);
        }}
      >
        <InputGroup size="sm" className="mb-2">
          <Button
            variant="outline-secondary"
            aria-label="上のフォルダー"
            title="上のフォルダー"
            disabled={!state.listing?.parent}
            onClick={() => state.listing?.parent && list(state.listing.parent, state.filter)}
          >
            <i className="bi bi-arrow-up" aria-hidden="true" />
          </Button>
          <Button
            variant="outline-secondary"
            aria-label="ドキュメントフォルダー"
            title="ドキュメントフォルダー"
            onClick={() => list('', state.filter)}
          >
            <i className="bi bi-house" aria-hidden="true" />
          </Button>
          <Form.Control
            aria-label="場所"
            placeholder="パスを入力して Enter"
            value={state.location}
            onChange={(event) => dispatch({ type: 'location-typed', text: event.target.value })}
            spellCheck={false}
          />
          <Button type="submit" variant="outline-secondary">
            移動
          </Button>
        </InputGroup>
      </Form>
      {state.error !== null && (
        <Alert variant="danger" className="py-1 px-2 small mb-2" data-testid="file-dialog-error">
          {state.error}
        </Alert>
      )}
      <ListGroup className="browser-file-list" data-folder={folder} data-loading={state.loading}>
        {state.listing === null && state.loading && (
          <ListGroup.Item className="text-muted small">
            <Spinner animation="border" size="sm" className="me-2" aria-hidden="true" />
            読み込み中...
          </ListGroup.Item>
        )}
        {state.listing !== null && state.listing.entries.length === 0 && (
          <ListGroup.Item className="text-muted small">このフォルダーには表示できるものがありません</ListGroup.Item>
        )}
        {state.listing?.entries.map((entry) => (
          <ListGroup.Item
            key={entry.path}
            action
            active={state.selected.includes(entry.path)}
            className="d-flex align-items-center py-1 small"
            data-path={entry.path}
            onClick={(event: React.MouseEvent) => clicked(entry, event)}
            onDoubleClick={() => doubleClicked(entry)}
          >
            <i
              className={`bi ${entry.folder ? 'bi-folder-fill text-warning' : 'bi-file-earmark-spreadsheet'} me-2`}
              aria-hidden="true"
            />
            <span className="text-truncate me-auto">{entry.name}</span>
            <span className="ms-2 text-nowrap opacity-75">{sizeText(entry.size)}</span>
          </ListGroup.Item>
        ))}
      </ListGroup>
      <div className="d-flex flex-wrap gap-2 align-items-center mt-2">
        {request.kind === 'save' && (
          <InputGroup size="sm" className="browser-file-name">
            <InputGroup.Text>ファイル名</InputGroup.Text>
            <Form.Control
              aria-label="ファイル名"
              value={state.name}
              onChange={(event) => dispatch({ type: 'name-typed', text: event.target.value })}
              onKeyDown={(event) => event.key === 'Enter' && accept()}
              spellCheck={false}
            />
          </InputGroup>
        )}
        <Form.Select
          size="sm"
          aria-label="ファイルの種類"
          className="browser-file-filter ms-auto"
          value={state.filter}
          onChange={(event) => {
            const index = Number(event.target.value);
            dispatch({ type: 'filter-chosen', index });
            if (folder !== '') list(folder, index);
          }}
        >
          {filters.map((filter, index) => (
            <option key={index} value={index}>
              {filter.name}
            </option>
          ))}
        </Form.Select>
      </div>
      {request.kind === 'open' && (
        <div className="mt-3 d-flex align-items-center gap-2">
          <Button size="sm" variant="outline-primary" onClick={() => upload.current?.click()}>
            <i className="bi bi-upload me-1" aria-hidden="true" />
            このコンピューターからアップロード
          </Button>
          <span className="small text-muted">ファイルをページにドロップしてもアップロードできます</span>
          <input
            ref={upload}
            type="file"
            className="d-none"
            data-testid="upload-input"
            multiple={multiple}
            onChange={(event) => uploadChosen(event.target.files)}
          />
        </div>
      )}
      {replacing !== null && (
        <Alert variant="warning" className="mt-3 mb-0 small" data-testid="replace-question">
          <div className="mb-2">「{replacing}」はすでにあります。置き換えますか?</div>
          <Button size="sm" variant="warning" className="me-2" onClick={() => onDone(replacing)}>
            置き換える
          </Button>
          <Button size="sm" variant="outline-secondary" onClick={() => setReplacing(null)}>
            やめる
          </Button>
        </Alert>
      )}
    </DialogFrame>
  );
}
