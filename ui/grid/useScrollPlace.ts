// The grid's scroll offsets, which the library has no API for: read from and written to its scrolling
// viewport. Offsets asked for while the viewport could not take them yet (it appears once the grid has
// measured its container) are what the grid reports until it has taken them, so a page that arrives
// meanwhile keeps the intended place.

import { useRef, type RefObject } from 'react';
import type { ScrollOffsets } from './gridTypes';

export function useScrollPlace(container: RefObject<HTMLDivElement | null>) {
  const pending = useRef<ScrollOffsets | null>(null);
  const scroller = () => container.current?.querySelector<HTMLElement>('.dvn-scroller') ?? null;
  return {
    getScrollOffsets(): ScrollOffsets {
      if (pending.current !== null) return pending.current;
      const el = scroller();
      return { top: el?.scrollTop ?? 0, left: el?.scrollLeft ?? 0 };
    },
    setScrollOffsets(offsets: ScrollOffsets) {
      // Wait a few frames for the viewport.
      let frames = 0;
      pending.current = offsets;
      const apply = () => {
        if (pending.current !== offsets) return; // asked for again since
        const el = scroller();
        if (el && el.scrollHeight > el.clientHeight + offsets.top - 1) {
          el.scrollTop = offsets.top;
          el.scrollLeft = offsets.left;
          pending.current = null;
        } else if (frames++ < 30) {
          requestAnimationFrame(apply);
        } else {
          pending.current = null;
        }
      };
      apply();
    },
    /** The offsets the user scrolled to; null while offsets asked for are still on their way (those count). */
    scrolledOffsets(): ScrollOffsets | null {
      const el = scroller();
      return el && pending.current === null ? { top: el.scrollTop, left: el.scrollLeft } : null;
    },
  };
}
