// The strip of sheet tabs along the bottom of the window: one tab per open sheet in list order, with a
// spinner while it loads (a warning mark if loading failed), the shortened name and a close mark. The wheel
// scrolls the strip sideways.

import { useEffect, useRef } from 'react';
import { OverlayTrigger, Tooltip } from 'react-bootstrap';
import type { FileEntry } from './fileList';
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

  return (
    <div ref={strip} className="sheet-tab-strip" role="tablist">
      {files.map((file) => {
        const isActive = file.table === active;
        return (
          <OverlayTrigger
            key={file.table}
            placement="top"
            overlay={
              <Tooltip>
                {file.name}
                {file.status === 'error' && <div>{file.message}</div>}
              </Tooltip>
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
          </OverlayTrigger>
        );
      })}
    </div>
  );
}
