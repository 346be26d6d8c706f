// Where the notices of the workspace live, so that the sheet view (which goes when its tab is left) and the
// status bar can add them and the notice corner shows them for as long as the workspace exists.

import { useSyncExternalStore } from 'react';
import type { Notice } from './notices';

let notices: Notice[] = [];
let lastId = 0;
const listeners = new Set<() => void>();

export function nextNoticeId(): number {
  return ++lastId;
}

/** Replaces the list by a function of the latest list. */
export function updateNotices(change: (latest: readonly Notice[]) => Notice[]): void {
  notices = change(notices);
  listeners.forEach((listener) => listener());
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useNotices(): readonly Notice[] {
  return useSyncExternalStore(subscribe, () => notices);
}
