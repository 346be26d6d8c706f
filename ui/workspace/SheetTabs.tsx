// The strip of sheet tabs along the bottom of the window: one tab per open sheet in list order, with a
// spinner while it loads (a warning mark if loading failed), the shortened name and a close mark. The wheel
// scrolls the strip sideways. With the keyboard, the active tab is the strip's one stop on the Tab key;
// Left and Right (Home, End) choose the neighbouring (first, last) sheet and move the focus with it.

import { useEffect, useRef, type KeyboardEvent } from 'react';
import type { FileEntry } from './fileList';
import Hint from '../common/Hint';
import { shortenName } from './shortenName';

interface SheetTabsProps {
  files: FileEntry[];
  active: string;
  onChoose(table: string): void;
  onClose(table: string): void;
}

export default function SheetTabs({ files, active, onChoose, onClose }: SheetTabsProps) {
  const strip = useRef<HTMLDivElement>(null);

  // Registered by hand: React's wheel listeners are passive and cannot prevent the page from scrolling.
  useEffect(() => {
    const el = strip.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      el.scrollLeft += 2 * e.deltaY;
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => el.removeEventListener('wheel', onWheel);
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey || files.length === 0) return;
    const at = Math.max(0, files.findIndex((f) => f.table === active));
    const target = {
      ArrowLeft: Math.max(0, at - 1),
      ArrowRight: Math.min(files.length - 1, at + 1),
      Home: 0,
      End: files.length - 1,
    }[event.key];
    if (target === undefined) return;
    event.preventDefault();
    const table = files[target].table;
    onChoose(table);
    strip.current?.querySelector<HTMLElement>(`[role=tab][data-table="${table}"]`)?.focus();
  };

  return (
    <div ref={strip} className="sheet-tab-strip" role="tablist" aria-label="シート" onKeyDown={onKeyDown}>
      {files.map((file) => {
        const isActive = file.table === active;
        return (
          <Hint
            key={file.table}
            placement="top"
            text={
              <>
                {file.name}
                {file.status === 'error' && <div>{file.message}</div>}
              </>
            }
          >
            <div
              role="tab"
              aria-selected={isActive}
              aria-label={file.name}
              data-table={file.table}
              data-status={file.status}
              tabIndex={isActive ? 0 : -1}
              className={'sheet-tab' + (isActive ? ' active' : '')}
              onClick={() => onChoose(file.table)}
            >
              {file.status === 'loading' && <span className="sheet-spinner me-1" aria-hidden="true" />}
              {file.status === 'error' && (
                <i className="bi bi-exclamation-triangle-fill text-danger me-1" aria-label={file.message} role="img" />
              )}
              <span className="sheet-tab-label">{shortenName(file.name)}</span>
              <button
                type="button"
                // Like its tab, only the active tab's close mark is a stop of the Tab key.
                tabIndex={isActive ? 0 : -1}
                className="sheet-tab-close"
                aria-label={file.name + ' を閉じる'}
                onClick={(e) => {
                  // Closing a sheet does not make it active first.
                  e.stopPropagation();
                  onClose(file.table);
                }}
              >
                <i className="bi bi-x" aria-hidden="true" />
              </button>
            </div>
          </Hint>
        );
      })}
    </div>
  );
}
