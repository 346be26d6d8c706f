// How many rows pass a sheet's conditions and search, for the toolbar's "該当 …件". A page asked with
// `countLater` answers at once; when it cannot tell the count (a full page of a search on a big sheet), its
// `matched` is null and the count runs on a core worker (`invoke_count`), reported as it grows by emit-count.
// This store follows that one count: it shows the figure so far, the final one when it ends, and stops the old
// count as soon as the view asks for another page (a new search, other conditions, or only another page: the
// page's answer says again whether a count is needed).
//
// Events and answers arrive in any order: an emit-count may come before `invoke_count` has answered its id,
// so the last report of an id not yet known is kept until the id arrives; a count the view gave up before its
// id arrived is stopped when it does.
import type { CountArgs, CountEventPayload, SelectArgs } from '../transport';

export interface MatchedCountState {
  /** rows that pass, known for certain; null while counting, or when nothing narrows the rows */
  matched: number | null;
  /** while a count runs: the rows counted so far (0 before its first report); null otherwise */
  counting: number | null;
  /** the text a failed count ended with; null otherwise */
  error: string | null;
}

export interface CountTransport {
  start(args: CountArgs): Promise<number>;
  cancel(id: number): void;
}

const idle: MatchedCountState = { matched: null, counting: null, error: null };

/** The arguments a page's count is asked with: the page request without its place or order. */
export function countArgsOf(page: SelectArgs): CountArgs {
  return {
    table: page.table,
    columns: page.columns,
    filters: page.filters,
    ...(page.search !== undefined && { search: page.search }),
  };
}

export class MatchedCountStore {
  private state: MatchedCountState = idle;
  private readonly listeners = new Set<() => void>();
  /** the count this store follows: its id once known; `ticket` tells it apart from counts given up */
  private ticket = 0;
  private id: number | null = null;
  /** reports that came before their count's id was known, by id (a few at most) */
  private readonly early = new Map<number, CountEventPayload>();

  constructor(private readonly transport: CountTransport) {}

  readonly getState = (): MatchedCountState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** A page is being asked for: the count of the previous one, if still running, is stopped. */
  readonly pageRequested = (): void => {
    this.stop();
  };

  /**
   * A page answered. `page` is null when nothing narrows the rows (no figure is shown); a known `matched` is
   * shown as it is; null starts the count.
   */
  readonly pageAnswered = (page: SelectArgs | null, matched: number | null): void => {
    this.stop();
    if (page === null) return this.set(idle);
    if (matched !== null) return this.set({ matched, counting: null, error: null });
    const ticket = ++this.ticket;
    this.set({ matched: null, counting: 0, error: null });
    this.transport.start(countArgsOf(page)).then(
      (id) => {
        if (ticket !== this.ticket) return this.transport.cancel(id);
        this.id = id;
        const report = this.early.get(id);
        this.early.clear();
        if (report) this.report(report);
      },
      (err: unknown) => {
        if (ticket === this.ticket) this.set({ matched: null, counting: null, error: String(err) });
      },
    );
  };

  /** An emit-count report (of any count). */
  readonly report = (payload: CountEventPayload): void => {
    if (this.id === null) {
      // Possibly the count being started; kept until its id is known.
      if (this.state.counting !== null) {
        this.early.set(payload.count, payload);
        if (this.early.size > 8) this.early.delete(this.early.keys().next().value as number);
      }
      return;
    }
    if (payload.count !== this.id) return;
    if (!payload.done) return this.set({ matched: null, counting: payload.matched, error: null });
    this.id = null;
    if (payload.error !== undefined) return this.set({ matched: null, counting: null, error: payload.error });
    this.set({ matched: payload.matched, counting: null, error: null });
  };

  /** The view goes: a running count is stopped. */
  dispose(): void {
    this.stop();
  }

  private stop(): void {
    ++this.ticket;
    this.early.clear();
    if (this.id !== null) this.transport.cancel(this.id);
    this.id = null;
    if (this.state.counting !== null) this.set({ ...this.state, counting: null });
  }

  private set(state: MatchedCountState): void {
    this.state = state;
    for (const listener of this.listeners) listener();
  }
}
