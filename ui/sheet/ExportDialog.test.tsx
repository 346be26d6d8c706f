import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import ExportDialog from './ExportDialog';
import type { ExportResult } from './exportChoices';

/** Opens and closes the dialog the way the sheet view does; records every result handed over. */
function View({ results }: { results: ExportResult[] }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>open</button>
      <ExportDialog
        show={open}
        onClose={() => setOpen(false)}
        onExport={(result) => {
          results.push(result);
          setOpen(false);
        }}
      />
    </>
  );
}

const switchOf = (id: string) => document.getElementById(id) as HTMLInputElement | null;
const select = (label: string) => screen.getByLabelText(label) as HTMLSelectElement;

afterEach(cleanup);

describe('ExportDialog', () => {
  it('keeps its choices after キャンセル; the BOM row only for UTF-8, bom false for the others', () => {
    const results: ExportResult[] = [];
    render(<View results={results} />);
    fireEvent.click(screen.getByText('open'));
    expect(switchOf('bom-switch')?.checked).toBe(true);
    fireEvent.change(select('文字コード'), { target: { value: 'Shift-JIS' } });
    expect(switchOf('bom-switch')).toBeNull();
    fireEvent.change(select('改行コード'), { target: { value: '\\n' } });
    fireEvent.click(switchOf('all-switch')!);
    expect(screen.getByText('現在表示中のデータのみ出力')).toBeTruthy();
    fireEvent.click(screen.getByText('キャンセル'));
    expect(results).toEqual([]);

    fireEvent.click(screen.getByText('open'));
    expect(select('文字コード').value).toBe('Shift-JIS');
    expect(switchOf('all-switch')?.checked).toBe(false);
    fireEvent.click(screen.getByText('エクスポート'));
    expect(results).toEqual([
      { encoding: 'Shift-JIS', bom: false, quoteAll: true, escapeNewline: false, lineEnding: '\\n', all: false },
    ]);

    // Back to UTF-8: the BOM switch shows its earlier position, and counts again.
    fireEvent.click(screen.getByText('open'));
    fireEvent.change(select('文字コード'), { target: { value: 'UTF-8' } });
    expect(switchOf('bom-switch')?.checked).toBe(true);
    fireEvent.click(switchOf('quote-switch')!);
    fireEvent.click(switchOf('escape-switch')!);
    fireEvent.click(screen.getByText('エクスポート'));
    expect(results[1]).toEqual({ encoding: 'UTF-8', bom: true, quoteAll: false, escapeNewline: true, lineEnding: '\\n', all: false });
  });

  it('offers the encodings and line endings in their order, with the backslashes as they stand', () => {
    render(<View results={[]} />);
    fireEvent.click(screen.getByText('open'));
    const options = (s: HTMLSelectElement) => [...s.options].map((o) => [o.value, o.textContent]);
    expect(options(select('文字コード'))).toEqual([
      ['UTF-8', 'UTF-8 (推奨)'],
      ['Shift-JIS', 'Shift_JIS'],
      ['EUC-JP', 'EUC-JP'],
    ]);
    expect(options(select('改行コード'))).toEqual([
      ['\\r\\n', 'CRLF (\\r\\n) - Windows'],
      ['\\n', 'LF (\\n) - Unix/Linux'],
      ['\\r', 'CR (\\r) - Mac Classic'],
    ]);
  });
});
