import { describe, expect, it } from 'vitest';
import { OpenQueue } from './openQueue';

describe('OpenQueue', () => {
  // Three requests a, b, c; the answers arrive in the given order ('-' marks a failed request). After each
  // answer: what is handed on.
  it.each([
    ['in order', [['a', 'a'], ['b', 'b'], ['c', 'c']]],
    ['reversed', [['c', ''], ['b', ''], ['a', 'a,b,c']]],
    ['middle first', [['b', ''], ['a', 'a,b'], ['c', 'c']]],
    ['the first fails last', [['c', ''], ['b', ''], ['a-', 'b,c']]],
    ['the middle fails first', [['b-', ''], ['c', ''], ['a', 'a,c']]],
    ['all fail', [['a-', ''], ['c-', ''], ['b-', '']]],
  ])('%s', (_name, steps) => {
    const queue = new OpenQueue<string>();
    const tickets = new Map(['a', 'b', 'c'].map((name) => [name, queue.reserve()]));
    for (const [answer, expected] of steps as Array<[string, string]>) {
      const name = answer[0];
      const handed = queue.settle(tickets.get(name)!, answer.endsWith('-') ? null : name);
      expect(handed.join(','), `after ${answer}`).toBe(expected);
    }
  });

  it('ignores a second answer for the same request and answers for unknown tickets', () => {
    const queue = new OpenQueue<string>();
    const a = queue.reserve();
    const b = queue.reserve();
    expect(queue.settle(b, 'b')).toEqual([]);
    expect(queue.settle(b, 'again')).toEqual([]);
    expect(queue.settle(99, 'stray')).toEqual([]);
    expect(queue.settle(a, 'a')).toEqual(['a', 'b']);
    expect(queue.settle(a, 'late')).toEqual([]);
    // Later requests keep their order after the line ran empty.
    const c = queue.reserve();
    const d = queue.reserve();
    expect(queue.settle(d, 'd')).toEqual([]);
    expect(queue.settle(c, 'c')).toEqual(['c', 'd']);
  });
});
