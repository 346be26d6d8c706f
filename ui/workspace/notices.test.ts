import { describe, expect, it } from 'vitest';
import { closeNotice, EXPORT_FAILED_TITLE, exportFailed, exportFinished, exportStarted, failed, type Notice } from './notices';

const running = (id: number, file: string): Notice => ({ id, kind: 'export', file });
const failure = (id: number, file: string, message: string): Notice => ({ id, kind: 'failure', title: EXPORT_FAILED_TITLE, message, file });

type Step = (list: Notice[]) => Notice[];
const start = (id: number, file: string): Step => (l) => exportStarted(l, id, file);
const finish: Step = (l) => exportFinished(l);
const finishOffering: Step = (l) => exportFinished(l, true);
const offered = (id: number, file: string): Notice => ({ id, kind: 'exported', file });
const fail = (file: string, message: string): Step => (l) => exportFailed(l, file, message);

describe('export notices', () => {
  it.each<[string, Step[], Notice[]]>([
    ['one export: its notice goes with its end', [start(1, 'a'), finish], []],
    ['two exports: each end takes one notice', [start(1, 'a'), start(2, 'b'), finish], [running(2, 'b')]],
    ['two exports, both ended', [start(1, 'a'), start(2, 'b'), finish, finish], []],
    ['a failure turns its own notice into the message', [start(1, 'a'), start(2, 'b'), fail('b', 'disk full')], [running(1, 'a'), failure(2, 'b', 'disk full')]],
    [
      'a failure after an end took its notice takes the notice still running',
      [start(1, 'bad'), start(2, 'good'), finish, fail('bad', 'no such folder')],
      [failure(2, 'bad', 'no such folder')],
    ],
    ['an end without a running notice changes nothing', [start(1, 'a'), fail('a', 'x'), finish], [failure(1, 'a', 'x')]],
    ['a failure without a running notice changes nothing', [fail('a', 'x')], []],
    ['the same file twice: the older notice fails', [start(1, 'a'), start(2, 'a'), fail('a', 'x')], [failure(1, 'a', 'x'), running(2, 'a')]],
    ['offering files: an end turns the oldest running notice into its offer', [start(1, 'a'), start(2, 'b'), finishOffering], [offered(1, 'a'), running(2, 'b')]],
    ['offering files: an offer stays through later ends', [start(1, 'a'), finishOffering, finishOffering], [offered(1, 'a')]],
    ['offering files: a failure never takes an offer', [start(1, 'a'), finishOffering, fail('a', 'x')], [offered(1, 'a')]],
  ])('%s', (_name, steps, expected) => {
    expect(steps.reduce((list, step) => step(list), [] as Notice[])).toEqual(expected);
  });

  it('a refused start turns its notice into the failure; other failures are added; closing removes one', () => {
    let list = exportStarted([], 1, 'a');
    list = failed(list, 1, EXPORT_FAILED_TITLE, 'no such table', 'a');
    expect(list).toEqual([failure(1, 'a', 'no such table')]);
    list = failed(list, 2, 'title', 'message');
    expect(list).toEqual([failure(1, 'a', 'no such table'), { id: 2, kind: 'failure', title: 'title', message: 'message' }]);
    expect(closeNotice(list, 1)).toEqual([{ id: 2, kind: 'failure', title: 'title', message: 'message' }]);
  });
});
