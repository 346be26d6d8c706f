// The command line: --version and --help answer without a window, and only as
// the first argument; `--` and every other argument are about files. The
// program runs without a display here, so anything that tries to open the
// window fails with the display error instead of answering.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { describe, it } from 'node:test';

import { projectVersion } from '../../scripts/project_version.mjs';
import { binary } from './harness.mjs';

const withoutDisplay = { ...process.env };
delete withoutDisplay.DISPLAY;
delete withoutDisplay.WAYLAND_DISPLAY;

function run(args) {
  const result = spawnSync(binary, args, { env: withoutDisplay, encoding: 'utf8', timeout: 20000 });
  if (result.error) throw result.error;
  return result;
}

const version = `Sheetlark ${projectVersion()}\n`;
const windowAttempt = /cannot open the display/;

describe('command line', () => {
  const answers = [
    { args: ['--version'], stdout: version },
    { args: ['--version', 'a.csv'], stdout: version },
    { args: ['--help'], help: true },
    { args: ['--help', '--version'], help: true },
  ];
  for (const { args, stdout, help } of answers) {
    it(`answers ${args.join(' ')} on standard output without a window`, () => {
      const result = run(args);
      assert.equal(result.stderr, '');
      assert.equal(result.status, 0);
      if (stdout !== undefined) assert.equal(result.stdout, stdout);
      if (help) {
        assert.match(result.stdout, /^使い方: sheetlark \[ファイル\.\.\.\]\n/);
        for (const option of ['--help', '--version', '--  ']) assert.ok(result.stdout.includes(option), option);
        assert.ok(!result.stdout.includes('--automation'), 'the developer switch stays out of the help');
      }
    });
  }

  const files = [
    ['--', '--version'],
    ['--', '--help'],
    ['a.csv', '--version'],
    ['a.csv', '--help'],
  ];
  for (const args of files) {
    it(`takes ${args.join(' ')} as files and goes on to open the window`, () => {
      const result = run(args);
      assert.equal(result.stdout, '');
      assert.match(result.stderr, windowAttempt);
      assert.equal(result.status, 1);
    });
  }
});
