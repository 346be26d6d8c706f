// Whether a statement of the query console holds the database now, as the core tells every window. While it
// does, every other request of this window waits behind it: the waiting overlay says why and offers the stop
// the console offers. The watch starts with the module, so a statement that started before the overlay came
// up is known when it does.

import { useSyncExternalStore } from 'react';
import { listen } from '../transport';

let holding = false;
const listeners = new Set<() => void>();

listen('emit-query', (holds) => {
  holding = holds === true;
  listeners.forEach((listener) => listener());
});

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Whether a console statement holds the database, kept current. */
export function useConsoleQueryHolding(): boolean {
  return useSyncExternalStore(subscribe, () => holding);
}
