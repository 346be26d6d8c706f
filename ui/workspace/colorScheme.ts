// The system's light or dark preference, which colours the whole window (the waiting overlay excepted).

import { useEffect, useState } from 'react';

export type Theme = 'dark' | 'light';

const DARK_QUERY = '(prefers-color-scheme: dark)';

function darkQuery(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
}

export function currentTheme(): Theme {
  return darkQuery()?.matches ? 'dark' : 'light';
}

/** Reports the current theme at once and on every change of the preference; returns the unsubscribe. */
export function followTheme(onTheme: (theme: Theme) => void): () => void {
  const query = darkQuery();
  onTheme(query?.matches ? 'dark' : 'light');
  if (!query) return () => {};
  const onChange = (event: MediaQueryListEvent) => onTheme(event.matches ? 'dark' : 'light');
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

/** The system's light or dark preference, kept up to date, for components that colour themselves. */
export function useTheme(): Theme {
  const [theme, setTheme] = useState<Theme>(currentTheme);
  useEffect(() => followTheme(setTheme), []);
  return theme;
}
