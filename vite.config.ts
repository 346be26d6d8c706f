// Build of the UI resources. The index page lives in resources/, the code in ui/; the C++ build passes its own
// --outDir and embeds whatever lands there, so every reference in the output is an absolute "/assets/..." path.
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { projectVersion } from './scripts/project_version.mjs';

const repoRoot = fileURLToPath(new URL('.', import.meta.url));
const uiDir = fileURLToPath(new URL('./ui/', import.meta.url));

// The index page's title names the version before the UI sets it from the core's answer. The replacement runs
// before Vite's own %NAME% replacement, which would warn about a name that is not an environment variable.
function versionInIndexPage(): Plugin {
  const version = projectVersion();
  return {
    name: 'sheetlark-version-in-index-page',
    transformIndexHtml: { order: 'pre', handler: (html) => html.replaceAll('%SHEETLARK_VERSION%', version) },
  };
}

export default defineConfig({
  root: 'resources',
  publicDir: 'public',
  base: '/',
  plugins: [react(), versionInIndexPage()],
  resolve: {
    // The index page names its entry as /ui/main.tsx; ui/ sits beside resources/, not inside it.
    alias: [{ find: /^\/ui\//, replacement: uiDir }],
  },
  server: {
    fs: { allow: [repoRoot] },
  },
  build: {
    outDir: '../build/ui-dist',
    emptyOutDir: true,
    // The web view is a current WebKit; no legacy transforms are needed.
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      // One script: the grid loads its cell editor lazily, and the first
      // keystrokes of the very first edit were lost while it loaded.
      output: { codeSplitting: false },
    },
  },
});
