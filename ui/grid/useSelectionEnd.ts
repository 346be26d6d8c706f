// "Selection ended": the library reports every step of a drag; the end is the release of mouse or key after
// the selection changed.

import { useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import type { GridRange } from './gridTypes';

/** Returns the function to call on every selection change the library reports. */
export function useSelectionEnd(selectedRanges: () => GridRange[], onSelectionEnd: ((ranges: GridRange[]) => void) | undefined) {
  const changed = useRef(false);
  const latest = useRef({ selectedRanges, onSelectionEnd });
  useLayoutEffect(() => {
    latest.current = { selectedRanges, onSelectionEnd };
  });
  useEffect(() => {
    const end = () => {
      if (!changed.current) return;
      changed.current = false;
      latest.current.onSelectionEnd?.(latest.current.selectedRanges());
    };
    window.addEventListener('mouseup', end);
    window.addEventListener('keyup', end);
    return () => {
      window.removeEventListener('mouseup', end);
      window.removeEventListener('keyup', end);
    };
  }, []);
  return useCallback(() => {
    changed.current = true;
  }, []);
}
