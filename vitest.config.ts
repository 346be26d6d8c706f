// Unit tests of the UI run in jsdom from the repository root, independent of the resources/ root of the build.
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['ui/**/*.test.{ts,tsx}'],
    restoreMocks: true,
  },
});
