// Whether the component is still on screen, and timers that end with it: answers and timers that come after
// the view went do nothing.

import { useCallback, useEffect, useRef } from 'react';

export function useLiveTimers() {
  const alive = useRef(true);
  const timers = useRef(new Set<number>());

  const later = useCallback((fn: () => void, ms: number) => {
    const id = window.setTimeout(() => {
      timers.current.delete(id);
      if (alive.current) fn();
    }, ms);
    timers.current.add(id);
  }, []);

  useEffect(() => {
    alive.current = true;
    const pending = timers.current;
    return () => {
      alive.current = false;
      pending.forEach((id) => window.clearTimeout(id));
      pending.clear();
    };
  }, []);

  return { alive, later };
}
