// The grid's right-click menu: a drop-down menu at the pointer, drawn at body level with a fixed position
// so that no scrolling or clipping ancestor can hide it, and moved back inside the window when it would
// stick out.

import { useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Dropdown } from 'react-bootstrap';
import type { ContextMenuEntry } from './gridTypes';

interface GridContextMenuProps {
  items: ContextMenuEntry[];
  x: number;
  y: number;
  onChoose(key: string): void;
  onClose(): void;
}

export default function GridContextMenu({ items, x, y, onChoose, onClose }: GridContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: x, top: y });

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const { width, height } = el.getBoundingClientRect();
    setPlace({
      left: Math.max(0, Math.min(x, window.innerWidth - width)),
      top: Math.max(0, Math.min(y, window.innerHeight - height)),
    });
  }, [x, y]);

  useLayoutEffect(() => {
    const close = (e: Event) => {
      if (e instanceof KeyboardEvent && e.key !== 'Escape') return;
      if (e.target instanceof Node && ref.current?.contains(e.target)) return;
      onClose();
    };
    window.addEventListener('mousedown', close, true);
    window.addEventListener('keydown', close, true);
    window.addEventListener('blur', close);
    return () => {
      window.removeEventListener('mousedown', close, true);
      window.removeEventListener('keydown', close, true);
      window.removeEventListener('blur', close);
    };
  }, [onClose]);

  return createPortal(
    <div ref={ref} className="grid-context-menu" style={place} onContextMenu={(e) => e.preventDefault()}>
      <Dropdown.Menu show as="div" role="menu">
        {items.map((item, i) =>
          item === 'separator' ? (
            <Dropdown.Divider key={'sep' + i} />
          ) : (
            <Dropdown.Item key={item.key} as="button" role="menuitem" onClick={() => onChoose(item.key)}>
              {item.label}
            </Dropdown.Item>
          ),
        )}
      </Dropdown.Menu>
    </div>,
    document.body,
  );
}
