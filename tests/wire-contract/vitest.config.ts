// The wire contract test runs in Node against the real core's command tool; CTest starts it with the tool's
// path in SHEETLARK_COMMAND_TOOL (it is not part of the UI's own unit tests).
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: '.',
    environment: 'node',
    include: ['tests/wire-contract/*.test.ts'],
  },
});
