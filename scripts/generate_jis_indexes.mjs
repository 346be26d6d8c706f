// Writes src/text/jis_index_tables.cpp, the WHATWG jis0208 and jis0212
// index tables (pointer -> code point) used by the Shift_JIS and EUC-JP
// decoders and encoders.
//
// The index data is read from the npm package `text-encoding` (0.7.0), which
// ships the WHATWG indexes as JSON-like data in lib/encoding-indexes.js. The
// package is not a dependency of the project; install it somewhere temporary:
//
//   npm install --prefix /tmp/jis-index text-encoding@0.7.0
//   node scripts/generate_jis_indexes.mjs /tmp/jis-index/node_modules/text-encoding
//
// Both indexes only hold BMP code points and none maps to U+0000, so a table
// entry of 0 stands for "no code point"; the script checks both facts.

import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const packageDir = resolve(process.argv[2] ?? '/tmp/jis-index/node_modules/text-encoding');
const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const outputPath = join(repoRoot, 'src/text/jis_index_tables.cpp');

const packageJson = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8'));
const require = createRequire(join(packageDir, 'package.json'));
const indexes = require('./lib/encoding-indexes.js')['encoding-indexes'];

const expectedLengths = { jis0208: 11280, jis0212: 8836 };

function tableBody(name) {
  const index = indexes[name];
  if (!Array.isArray(index) || index.length !== expectedLengths[name]) {
    throw new Error(`${name}: expected ${expectedLengths[name]} pointers, found ${index?.length}`);
  }
  const values = index.map((codePoint, pointer) => {
    if (codePoint === null) return 0;
    if (!Number.isInteger(codePoint) || codePoint <= 0 || codePoint > 0xffff) {
      throw new Error(`${name}: pointer ${pointer} maps to ${codePoint}, outside the BMP table`);
    }
    return codePoint;
  });
  const lines = [];
  for (let i = 0; i < values.length; i += 12) {
    lines.push('    ' + values.slice(i, i + 12).map((v) => '0x' + v.toString(16).toUpperCase().padStart(4, '0')).join(', ') + ',');
  }
  return lines.join('\n');
}

const source = `// GENERATED FILE, do not edit: made by scripts/generate_jis_indexes.mjs from
// the WHATWG Encoding Standard's index jis0208 and index jis0212 as shipped in
// the npm package ${packageJson.name} ${packageJson.version} (lib/encoding-indexes.js).
//
// Licences: the package is released under the Unlicense, dual-licensed
// Apache 2.0. The data are the index files of the WHATWG Encoding Standard
// (https://encoding.spec.whatwg.org/), whose headers dedicate them to the
// public domain (CC0 1.0); the standard's text is (c) WHATWG, CC BY 4.0.
//
// Entry p is the code point of pointer p; 0 means the pointer has none.
#include "text/jis_index.h"

namespace sheetlark::text {

const std::uint16_t jis0208_index[jis0208_pointer_count] = {
${tableBody('jis0208')}
};

const std::uint16_t jis0212_index[jis0212_pointer_count] = {
${tableBody('jis0212')}
};

}  // namespace sheetlark::text
`;

writeFileSync(outputPath, source);
console.log(`wrote ${outputPath}`);
