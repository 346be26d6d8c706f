// The state of the page's own file dialog in the browser (FileDialog.tsx): the folder listed, the location
// field, the files chosen (open) or the name typed (save), and the type filter. Pure: the component sends the
// actions and asks the helpers below what the user has chosen.

import type { FileFilter, FolderListing } from '../transport';

export interface DialogState {
  /** the folder on screen, or null before the first listing arrives */
  listing: FolderListing | null;
  /** a listing is on its way */
  loading: boolean;
  /** why the last listing failed */
  error: string | null;
  /** the location field's text */
  location: string;
  /** the files chosen, by path, in the order of the listing (open) */
  selected: string[];
  /** the file name field (save) */
  name: string;
  /** index of the type filter in use */
  filter: number;
}

export type DialogAction =
  | { type: 'listing-asked' }
  | { type: 'listed'; listing: FolderListing }
  | { type: 'listing-failed'; error: string }
  | { type: 'location-typed'; text: string }
  | { type: 'file-clicked'; path: string; name: string; multiple: boolean; adding: boolean }
  | { type: 'name-typed'; text: string }
  | { type: 'filter-chosen'; index: number };

export const initialDialogState: DialogState = {
  listing: null,
  loading: false,
  error: null,
  location: '',
  selected: [],
  name: '',
  filter: 0,
};

export function dialogReducer(state: DialogState, action: DialogAction): DialogState {
  switch (action.type) {
    case 'listing-asked':
      return { ...state, loading: true, error: null };
    case 'listed': {
      const { listing } = action;
      // A file's path lists its folder with that file chosen.
      const chosen = listing.selected;
      return {
        ...state,
        listing,
        loading: false,
        error: null,
        location: listing.path,
        selected: chosen !== undefined ? [chosen] : [],
        name: chosen !== undefined ? lastPart(chosen, listing.separator) : state.name,
      };
    }
    case 'listing-failed':
      return { ...state, loading: false, error: action.error };
    case 'location-typed':
      return { ...state, location: action.text };
    case 'file-clicked': {
      const { path, name, multiple, adding } = action;
      if (!(multiple && adding)) return { ...state, selected: [path], name };
      const selected = state.selected.includes(path) ? state.selected.filter((p) => p !== path) : [...state.selected, path];
      const order = state.listing?.entries.map((e) => e.path) ?? [];
      return { ...state, selected: selected.sort((a, b) => order.indexOf(a) - order.indexOf(b)), name };
    }
    case 'name-typed':
      return { ...state, name: action.text };
    case 'filter-chosen':
      return { ...state, filter: action.index };
  }
}

/** The extensions the filter in use lets through, as the server takes them ("*" for every file). */
export function filterExtensions(filters: FileFilter[], index: number): string[] {
  return filters[index]?.extensions ?? ['*'];
}

/** A path that names its place by itself: /x on Linux, C:\x or \\server\x on Windows. */
export function isAbsolutePath(text: string): boolean {
  return text.startsWith('/') || /^[A-Za-z]:[\\/]/.test(text) || text.startsWith('\\\\');
}

function lastPart(path: string, separator: string): string {
  const parts = path.split(separator === '\\' ? /[\\/]/ : separator);
  return parts[parts.length - 1] ?? '';
}

/** Where the save dialog saves: the typed name in the folder on screen, or the typed path itself. */
export function savePath(state: DialogState): string | null {
  const name = state.name.trim();
  if (name === '') return null;
  if (isAbsolutePath(name)) return name;
  if (state.listing === null) return null;
  const { path, separator } = state.listing;
  return path.endsWith(separator) ? path + name : path + separator + name;
}

/** Formats a file size for the list: 0 B, 12 KB, 3.4 MB, 1.2 GB. */
export function sizeText(bytes: number | null): string {
  if (bytes === null) return '';
  if (bytes < 1024) return `${bytes} B`;
  const units = ['KB', 'MB', 'GB', 'TB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value < 10 ? value.toFixed(1) : Math.round(value).toLocaleString('ja-JP')} ${units[unit]}`;
}
