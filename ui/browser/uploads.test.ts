import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

// Each upload is settled by the test through the handle it gets back.
const pending: Array<{ name: string; progress(sent: number, total: number): void; resolve(path: string): void; reject(text: string): void; cancel: ReturnType<typeof vi.fn> }> = [];
vi.mock('../transport', () => ({
  UPLOAD_CANCELLED: 'cancelled',
  server: {
    upload: (file: File, progress: (sent: number, total: number) => void) => {
      let resolve!: (path: string) => void;
      let reject!: (text: string) => void;
      const done = new Promise<string>((yes, no) => {
        resolve = yes;
        reject = no;
      });
      const cancel = vi.fn(() => reject('cancelled'));
      pending.push({ name: file.name, progress, resolve, reject, cancel });
      return { done, cancel };
    },
  },
}));

const { cancelUpload, dismissUpload, uploadFiles, useUploads } = await import('./uploads');

describe('uploads', () => {
  it('shows each upload with its progress; those that arrive give their paths in order, others are left out', async () => {
    const { result } = renderHook(() => useUploads());
    const files = ['a.csv', 'b.csv', 'c.csv', 'd.csv'].map((name) => new File(['x'], name));
    let paths: string[] | undefined;
    act(() => void uploadFiles(files).then((p) => (paths = p)));
    expect(result.current.map((u) => [u.name, u.sent, u.failure])).toEqual([
      ['a.csv', 0, null],
      ['b.csv', 0, null],
      ['c.csv', 0, null],
      ['d.csv', 0, null],
    ]);
    const [a, b, c, d] = pending.splice(0);
    act(() => a.progress(5, 10));
    expect(result.current[0]).toMatchObject({ sent: 5, total: 10 });

    await act(async () => {
      d.resolve('/tmp/up/2/d.csv');
      a.resolve('/tmp/up/1/a.csv');
      cancelUpload(result.current[1].id);
      c.reject('一時フォルダーの空きが足りません。');
    });
    expect(b.cancel).toHaveBeenCalled();
    expect(paths).toEqual(['/tmp/up/1/a.csv', '/tmp/up/2/d.csv']);
    // The cancelled one is gone; the failed one stays, with its reason, until it is closed.
    expect(result.current.map((u) => [u.name, u.failure])).toEqual([['c.csv', '一時フォルダーの空きが足りません。']]);
    act(() => dismissUpload(result.current[0].id));
    expect(result.current).toEqual([]);
  });
});
