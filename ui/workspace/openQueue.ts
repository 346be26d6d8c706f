// Keeps newly opened sheets in the order their paths were given. Opening a file asks the core for a table
// name without waiting for the answers to earlier requests, and the answers come back in any order; each
// request therefore takes a place in line when it is made, and an answer is handed on only once every
// request before it has been answered. A request that failed gives up its place without an entry.

export class OpenQueue<T> {
  private nextTicket = 0;
  /** tickets not yet handed on, in request order */
  private waiting: number[] = [];
  /** answers that arrived while an earlier request was still open; null for a failed request */
  private answers = new Map<number, T | null>();

  /** Takes the next place in line. */
  reserve(): number {
    const ticket = this.nextTicket++;
    this.waiting.push(ticket);
    return ticket;
  }

  /**
   * Records the answer of a request (null: it failed) and returns the answers now free to be handed on, in
   * request order: nothing while an earlier request is still open.
   */
  settle(ticket: number, answer: T | null): T[] {
    if (!this.waiting.includes(ticket) || this.answers.has(ticket)) return [];
    this.answers.set(ticket, answer);
    const ready: T[] = [];
    while (this.waiting.length > 0 && this.answers.has(this.waiting[0])) {
      const first = this.waiting.shift()!;
      const value = this.answers.get(first)!;
      this.answers.delete(first);
      if (value !== null) ready.push(value);
    }
    return ready;
  }
}
