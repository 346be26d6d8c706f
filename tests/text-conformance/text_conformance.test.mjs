// Differential test of the text decoders and encoders (through text_codec_tool)
// against independent WHATWG Encoding implementations:
//  - Node's TextDecoder for UTF-8 and UTF-16, and for every mapped pointer of
//    index jis0208 / jis0212 in Shift_JIS and EUC-JP (Node's ICU converters
//    carry their own copy of the JIS tables, so this checks our generated
//    table against independent data);
//  - @exodus/bytes (pure-JS WHATWG decoders and encoders, installed with the
//    UI's dev dependencies) for everything in Shift_JIS and EUC-JP. Node's ICU
//    converters are not WHATWG-conformant there: they swap 1A/1C/7F, treat
//    0x80 and the EUC-JP C1 bytes differently, swallow ASCII bytes after a bad
//    lead byte and map some unassigned pointers. Those differences are
//    counted and reported, not failed on.
//
// Run by ctest (text_conformance), which passes the tool's path in
// SHEETLARK_TEXT_CODEC_TOOL. Random cases use a fixed seed, overridable with
// SHEETLARK_TEXT_SEED.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';

// The WHATWG reference comes with the UI's dev dependencies (npm ci).
const { createMultibyteDecoder, createMultibyteEncoder } = await import('@exodus/bytes/multi-byte.js').catch((error) => {
  throw new Error(`@exodus/bytes is missing: run npm ci in the repository first (${error.message})`);
});

const tool = process.env.SHEETLARK_TEXT_CODEC_TOOL;
if (!tool) throw new Error('SHEETLARK_TEXT_CODEC_TOOL must name the text_codec_tool binary');

const seed = Number(process.env.SHEETLARK_TEXT_SEED ?? 20240613);

const hex = (bytes) => (bytes.length === 0 ? '-' : Buffer.from(bytes).toString('hex'));
const utf8Hex = (text) => hex(Buffer.from(text, 'utf8'));

// Sends all requests to one tool process; returns its answers in order.
function askTool(requests) {
  const run = spawnSync(tool, [], { input: requests.join('\n') + '\n', maxBuffer: 1 << 30, encoding: 'utf8' });
  assert.equal(run.status, 0, `text_codec_tool failed: ${run.stderr}`);
  const answers = run.stdout.split('\n');
  answers.pop();
  assert.equal(answers.length, requests.length);
  return answers;
}

const whatwgDecoders = {
  'shift_jis': createMultibyteDecoder('shift_jis', true),
  'euc-jp': createMultibyteDecoder('euc-jp', true),
};
const nodeDecoders = Object.fromEntries(
  ['utf-8', 'utf-16le', 'utf-16be', 'shift_jis', 'euc-jp'].map((name) => [name, new TextDecoder(name, { ignoreBOM: true })]),
);
const referenceDecode = (encoding, bytes) =>
  (whatwgDecoders[encoding] ? whatwgDecoders[encoding] : (b) => nodeDecoders[encoding].decode(b))(Uint8Array.from(bytes));

// Decodes every case with the tool and with the reference; fails listing the
// first mismatches.
function assertDecodesLikeReference(encoding, cases) {
  const answers = askTool(cases.map((bytes) => `d ${encoding} ${hex(bytes)}`));
  const mismatches = [];
  cases.forEach((bytes, i) => {
    const expected = utf8Hex(referenceDecode(encoding, bytes));
    if (answers[i] !== expected) mismatches.push(`${hex(bytes)}: ours ${answers[i]}, reference ${expected}`);
  });
  assert.deepEqual(mismatches.slice(0, 20), [], `${mismatches.length} of ${cases.length} ${encoding} cases differ`);
  return answers;
}

function mulberry32(state) {
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Random byte strings, half of their bytes drawn from the values where the
// decoder of `encoding` has a decision to make.
const interestingBytes = {
  'utf-8': [0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff],
  'utf-16le': [0x00, 0x41, 0xd7, 0xd8, 0xdb, 0xdc, 0xdf, 0xe0, 0xfe, 0xff],
  'utf-16be': [0x00, 0x41, 0xd7, 0xd8, 0xdb, 0xdc, 0xdf, 0xe0, 0xfe, 0xff],
  'shift_jis': [0x1a, 0x1c, 0x22, 0x2c, 0x3f, 0x40, 0x5c, 0x7e, 0x7f, 0x80, 0x81, 0x82, 0x87, 0x9f, 0xa0, 0xa1, 0xdf, 0xe0, 0xea, 0xeb, 0xed, 0xef, 0xf0, 0xf9, 0xfa, 0xfc, 0xfd, 0xff],
  'euc-jp': [0x00, 0x22, 0x2c, 0x7f, 0x80, 0x8d, 0x8e, 0x8f, 0x90, 0xa0, 0xa1, 0xa4, 0xb0, 0xdf, 0xe0, 0xf4, 0xf5, 0xfe, 0xff],
};

function randomCases(encoding, count, random) {
  const pool = interestingBytes[encoding];
  const cases = [];
  for (let n = 0; n < count; n++) {
    const length = 1 + Math.floor(random() * 24);
    const bytes = [];
    for (let i = 0; i < length; i++) {
      bytes.push(random() < 0.5 ? pool[Math.floor(random() * pool.length)] : Math.floor(random() * 256));
    }
    cases.push(bytes);
  }
  return cases;
}

function shiftJisBytes(pointer) {
  const lead = Math.floor(pointer / 188);
  const trail = pointer % 188;
  return [lead + (lead < 0x1f ? 0x81 : 0xc1), trail + (trail < 0x3f ? 0x40 : 0x41)];
}

// Cases whose reference decoding is one mapped character must also decode
// like Node's ICU converter, which has its own copy of the JIS tables.
function assertMappedCasesMatchNode(encoding, cases, answers) {
  const mismatches = [];
  let mapped = 0;
  cases.forEach((bytes, i) => {
    const reference = referenceDecode(encoding, bytes);
    if ([...reference].length !== 1 || reference === '\ufffd') return;
    mapped++;
    const node = utf8Hex(nodeDecoders[encoding].decode(Uint8Array.from(bytes)));
    if (answers[i] !== node) mismatches.push(`${hex(bytes)}: ours ${answers[i]}, node ${node}`);
  });
  assert.deepEqual(mismatches.slice(0, 20), [], `${mismatches.length} mapped ${encoding} pointers differ from Node`);
  return mapped;
}

test('Shift_JIS: every jis0208 pointer', (t) => {
  const cases = Array.from({ length: 11280 }, (_, pointer) => shiftJisBytes(pointer));
  const answers = assertDecodesLikeReference('shift_jis', cases);
  const mapped = assertMappedCasesMatchNode('shift_jis', cases, answers);
  t.diagnostic(`${mapped} mapped pointers (user-defined area included) agree with Node`);
});

test('EUC-JP: every jis0208 pointer and every jis0212 pointer', (t) => {
  const cases = [];
  for (let pointer = 0; pointer < 94 * 94; pointer++) {
    const row = [0xa1 + Math.floor(pointer / 94), 0xa1 + (pointer % 94)];
    cases.push(row, [0x8f, ...row]);
  }
  const answers = assertDecodesLikeReference('euc-jp', cases);
  const mapped = assertMappedCasesMatchNode('euc-jp', cases, answers);
  t.diagnostic(`${mapped} mapped pointers agree with Node`);
});

test('Shift_JIS and EUC-JP: every string of one or two bytes, and every 8F-led three-byte string', () => {
  const pairs = [];
  for (let a = 0; a < 256; a++) {
    pairs.push([a]);
    for (let b = 0; b < 256; b++) pairs.push([a, b]);
  }
  assertDecodesLikeReference('shift_jis', pairs);
  const triples = [];
  for (let b = 0; b < 256; b++) for (let c = 0; c < 256; c++) triples.push([0x8f, b, c]);
  assertDecodesLikeReference('euc-jp', [...pairs, ...triples]);
});

test('UTF-8: every string of up to two bytes and of up to four bytes over the boundary values', () => {
  const cases = [];
  const pool = interestingBytes['utf-8'];
  for (let a = 0; a < 256; a++) {
    cases.push([a]);
    for (let b = 0; b < 256; b++) cases.push([a, b]);
    for (const b of pool) for (const c of pool) {
      cases.push([a, b, c]);
      if (a >= 0xf0 && a <= 0xf5) for (const d of pool) cases.push([a, b, c, d]);
    }
  }
  assertDecodesLikeReference('utf-8', cases);
});

for (const encoding of ['utf-8', 'utf-16le', 'utf-16be', 'shift_jis', 'euc-jp']) {
  test(`${encoding}: random byte strings biased toward the decisive byte values`, (t) => {
    const random = mulberry32(seed ^ encoding.length * 7919);
    const cases = randomCases(encoding, 30000, random);
    const answers = assertDecodesLikeReference(encoding, cases);
    if (whatwgDecoders[encoding]) {
      const icuDiffers = cases.filter((bytes, i) => answers[i] !== utf8Hex(nodeDecoders[encoding].decode(Uint8Array.from(bytes)))).length;
      t.diagnostic(`seed ${seed}: Node's ICU ${encoding} decoder departs from WHATWG on ${icuDiffers} of ${cases.length} strings`);
    }
  });
}

test('encoders: every code point encodes like the WHATWG encoder, unmappable ones as "&#N;"', () => {
  const codePoints = [];
  for (let cp = 1; cp < 0x10000; cp++) if (cp < 0xd800 || cp > 0xdfff) codePoints.push(cp);
  codePoints.push(0x1f600, 0x20b9f, 0x10ffff);
  for (const encoding of ['shift_jis', 'euc-jp']) {
    const reference = createMultibyteEncoder(encoding);
    const answers = askTool(codePoints.map((cp) => `e ${encoding} ${utf8Hex(String.fromCodePoint(cp))}`));
    const mismatches = [];
    codePoints.forEach((cp, i) => {
      let expected;
      try {
        expected = hex(reference(String.fromCodePoint(cp)));
      } catch {
        expected = hex(Buffer.from(`&#${cp};`, 'ascii'));
      }
      if (answers[i] !== expected) mismatches.push(`U+${cp.toString(16)}: ours ${answers[i]}, reference ${expected}`);
    });
    assert.deepEqual(mismatches.slice(0, 20), [], `${mismatches.length} ${encoding} code points encode differently`);
  }
});
