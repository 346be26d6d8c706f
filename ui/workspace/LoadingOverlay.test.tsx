import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import LoadingOverlay from './LoadingOverlay';

afterEach(cleanup);

const holding = (holds: boolean) => act(() => void window.dispatchEvent(new CustomEvent('emit-query', { detail: holds })));

describe('the waiting overlay', () => {
  it('while a console statement holds the database, says so and stops it on request', async () => {
    const fetch = vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('true'));
    // The statement took the database before this wait began.
    holding(true);
    render(<LoadingOverlay />);
    expect(screen.getByTestId('console-query-wait').textContent).toContain('SQL コンソールのクエリが実行中です');
    fireEvent.click(screen.getByTestId('console-stop-button'));
    expect(fetch).toHaveBeenCalledWith('/ipc/invoke_interrupt_query', expect.objectContaining({ method: 'POST' }));
    expect((screen.getByTestId('console-stop-button') as HTMLButtonElement).disabled).toBe(true);

    holding(false);
    expect(screen.queryByTestId('console-query-wait')).toBeNull();
    // The console's next statement may be stopped again.
    holding(true);
    expect((screen.getByTestId('console-stop-button') as HTMLButtonElement).disabled).toBe(false);
    holding(false);
    fetch.mockRestore();
  });

  it('keeps the controls it is given, and offers none of its own then', () => {
    holding(true);
    render(
      <LoadingOverlay>
        <button type="button">own</button>
      </LoadingOverlay>,
    );
    expect(screen.getByText('own')).toBeTruthy();
    expect(screen.queryByTestId('console-query-wait')).toBeNull();
    holding(false);
  });
});
