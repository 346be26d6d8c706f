// The program's version is written once: the `project(sheetlark VERSION x.y.z)` line of the top CMakeLists.txt.
// The core gets it from CMake (SHEETLARK_VERSION), and so do the manual page and the Debian package; the UI build
// (vite.config.ts) and the tests that check what the program says about itself read it here.
import { readFileSync } from 'node:fs';

/** @returns {string} the version, such as "1.2.3" */
export function projectVersion() {
  const cmake = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const found = /^project\(sheetlark VERSION (\d+\.\d+\.\d+)[ )]/m.exec(cmake);
  if (!found) throw new Error('CMakeLists.txt has no `project(sheetlark VERSION x.y.z ...)` line');
  return found[1];
}
