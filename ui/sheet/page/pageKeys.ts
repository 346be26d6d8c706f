// Keys that move between pages of the sheet on screen: Alt+Left and Alt+Right for the previous and next
// page, Alt+Home and Alt+End for the first and last. Alt+Left would otherwise be the web view's "back".
// The toolbar's tooltips show the same keys.

export type PageMove = 'first' | 'previous' | 'next' | 'last';

/** How each key reads in a tooltip, and how it is announced (aria-keyshortcuts). */
export const PAGE_KEYS: Record<PageMove, { shown: string; aria: string }> = {
  first: { shown: 'Alt+Home', aria: 'Alt+Home' },
  previous: { shown: 'Alt+←', aria: 'Alt+ArrowLeft' },
  next: { shown: 'Alt+→', aria: 'Alt+ArrowRight' },
  last: { shown: 'Alt+End', aria: 'Alt+End' },
};

const BY_CODE: Record<string, PageMove> = { Home: 'first', ArrowLeft: 'previous', ArrowRight: 'next', End: 'last' };

export function pageMove(e: Pick<KeyboardEvent, 'code' | 'altKey' | 'ctrlKey' | 'shiftKey' | 'metaKey'>): PageMove | null {
  if (!e.altKey || e.ctrlKey || e.shiftKey || e.metaKey) return null;
  return BY_CODE[e.code] ?? null;
}

/** What a key pressed anywhere in the window asks of the sheet view, or null when it asks nothing of it. */
export type SheetKey = { kind: 'commit' } | { kind: 'search' } | { kind: 'page'; move: PageMove };

export function sheetKey(e: Pick<KeyboardEvent, 'code' | 'altKey' | 'ctrlKey' | 'shiftKey' | 'metaKey'>): SheetKey | null {
  if (e.ctrlKey && !e.altKey && !e.shiftKey && e.code === 'KeyS') return { kind: 'commit' };
  if (e.ctrlKey && !e.altKey && !e.shiftKey && e.code === 'KeyF') return { kind: 'search' };
  const move = pageMove(e);
  return move === null ? null : { kind: 'page', move };
}
