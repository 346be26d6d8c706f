// The matched-rows count of one sheet view (see matchedCount.ts), wired to the core: one store per view,
// fed by emit-count, its count stopped when the view goes.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { invoke, listen, type CountArgs } from '../transport';
import { MatchedCountStore, type MatchedCountState } from './matchedCount';

const coreCounts = {
  start: (args: CountArgs) => invoke('invoke_count', args),
  cancel: (id: number) => {
    // A count that already ended answers false; nothing to do either way.
    invoke('invoke_cancel_count', { count: id }).catch(() => {});
  },
};

export type MatchedCount = MatchedCountState & Pick<MatchedCountStore, 'pageRequested' | 'pageAnswered'>;

export function useMatchedCount(): MatchedCount {
  const [store] = useState(() => new MatchedCountStore(coreCounts));
  useEffect(() => {
    const unlisten = listen('emit-count', store.report);
    return () => {
      unlisten();
      store.dispose();
    };
  }, [store]);
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return { ...state, pageRequested: store.pageRequested, pageAnswered: store.pageAnswered };
}
