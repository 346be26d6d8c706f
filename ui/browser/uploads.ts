// Files sent from the browser to the serving machine, one upload each, all at once. Their progress lives
// here so that the page can show it (UploadProgress) whoever started them: the file dialog's upload button
// or a drop on the page. An upload the user cancels is left out of the result; one that fails stays on
// screen with its reason until it is closed.

import { useSyncExternalStore } from 'react';
import { server, UPLOAD_CANCELLED, type Upload } from '../transport';

export interface UploadState {
  id: number;
  name: string;
  sent: number;
  total: number;
  /** why it failed, or null while it runs */
  failure: string | null;
}

let uploads: UploadState[] = [];
let lastId = 0;
const running = new Map<number, Upload>();
const listeners = new Set<() => void>();

function update(change: (latest: UploadState[]) => UploadState[]): void {
  uploads = change(uploads);
  listeners.forEach((listener) => listener());
}

async function uploadOne(file: File): Promise<string | null> {
  const id = ++lastId;
  update((list) => [...list, { id, name: file.name, sent: 0, total: file.size, failure: null }]);
  const upload = server.upload(file, (sent, total) =>
    update((list) => list.map((u) => (u.id === id ? { ...u, sent, total } : u))),
  );
  running.set(id, upload);
  try {
    const path = await upload.done;
    update((list) => list.filter((u) => u.id !== id));
    return path;
  } catch (err) {
    const failure = String(err);
    update((list) =>
      failure === UPLOAD_CANCELLED ? list.filter((u) => u.id !== id) : list.map((u) => (u.id === id ? { ...u, failure } : u)),
    );
    return null;
  } finally {
    running.delete(id);
  }
}

/** Uploads `files`; resolves with the paths of those that arrived, in the order given. */
export async function uploadFiles(files: File[]): Promise<string[]> {
  const paths = await Promise.all(files.map(uploadOne));
  return paths.filter((path): path is string => path !== null);
}

export function cancelUpload(id: number): void {
  running.get(id)?.cancel();
}

/** Takes a failed upload off the screen. */
export function dismissUpload(id: number): void {
  update((list) => list.filter((u) => u.id !== id || u.failure === null));
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useUploads(): readonly UploadState[] {
  return useSyncExternalStore(subscribe, () => uploads);
}
