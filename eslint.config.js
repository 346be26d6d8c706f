// ESLint (`npm run lint`, a stage of scripts/test.sh): ESLint's and typescript-eslint's recommended rules for
// every script of the repository, and React's hooks rules for the UI. Warnings fail the run as errors do.
import js from '@eslint/js';
import { defineConfig, globalIgnores } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default defineConfig([
  globalIgnores([
    'build/',
    'deps/',
    'tests/e2e/output/',
  ]),
  {
    files: ['**/*.{js,mjs,ts,tsx}'],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    rules: {
      // A parameter a signature needs and the body does not use is named with a leading underscore; a member
      // taken out of an object to leave the rest may go unused.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', ignoreRestSiblings: true }],
    },
  },
  {
    files: ['ui/**/*.{ts,tsx}'],
    extends: [reactHooks.configs.flat.recommended],
    languageOptions: { globals: globals.browser },
  },
  {
    // Node: the build's configuration, the scripts, and the tests and benchmarks that drive the program from
    // outside.
    files: ['*.{js,ts}', 'scripts/**/*.mjs', 'tests/**/*.{mjs,ts}', 'bench/**/*.mjs'],
    languageOptions: { globals: globals.node },
  },
  {
    // The functions these hand to WebDriver run in the program's page.
    files: ['tests/e2e/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: { globals: globals.browser },
  },
]);
