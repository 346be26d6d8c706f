// Frame times of the sheet grid while it scrolls, in the real program under WebDriver (Xvfb, software
// rendering): a sheet of 200,000 rows shown as a page of 50,000 rows and as "全て" (every row). For each page
// the grid is scrolled by a steady 120 px a frame (smooth wheel-like scrolling) and by 6,000 px jumps
// (dragging the scroll bar), and the intervals between animation frames are printed as median, p95 and max;
// a page of 1,000 rows and frames without scrolling give the baseline of the machine.
// At 60 Hz an interval of 16.7 ms means no frame was missed.
//
// Run: node bench/grid_scroll.mjs [rows=200000] [frames=300]   (after building build/release/sheetlark, or
// with SHEETLARK_BINARY naming another build)

import { fixtureDir, removeFixtureDir, writeCsv } from '../tests/e2e/fixtures.mjs';
import { Harness } from '../tests/e2e/harness.mjs';

const rows = Number(process.argv[2] ?? 200000);
const frames = Number(process.argv[3] ?? 300);

/** In the page: scrolls the grid's viewport `step` px a frame for `count` frames; returns the intervals. */
function scrollAndMeasure(step, count, done) {
  const scroller = document.querySelector('.sheet-grid .dvn-scroller');
  scroller.scrollTop = 0;
  const intervals = [];
  let last = 0;
  let n = 0;
  const max = scroller.scrollHeight - scroller.clientHeight;
  const frame = (t) => {
    if (last) intervals.push(t - last);
    last = t;
    if (n++ >= count) return done(intervals);
    scroller.scrollTop = (scroller.scrollTop + step) % max;
    requestAnimationFrame(frame);
  };
  // Let the first paint of the page settle before measuring.
  setTimeout(() => requestAnimationFrame(frame), 500);
}

function summary(intervals) {
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const missed = intervals.filter((t) => t > 25).length;
  return `median ${at(0.5).toFixed(1)} ms  p95 ${at(0.95).toFixed(1)} ms  max ${sorted.at(-1).toFixed(1)} ms  (${intervals.length} frames, ${missed} over 25 ms)`;
}

async function choosePageSize(program, label, expectedRows) {
  // Opening the menu again does no harm when a click of the toggle was lost.
  await program.clickAndWait('button[aria-label^="表示件数を変更する"]', (s) => s.menu.includes(label), {
    what: 'the page size menu',
    repeatable: true,
    timeoutMs: 60000,
  });
  const started = Date.now();
  await program.clickAndWait(
    { xpath: `//a[contains(@class,'dropdown-item') and normalize-space(.)='${label}']` },
    (s) => s.rows === expectedRows && s.settled,
    { what: `${label} shown`, timeoutMs: 120000 },
  );
  return Date.now() - started;
}

const harness = await Harness.start();
const dir = await fixtureDir();
try {
  const file = await writeCsv(dir, 'bench.csv', rows, 3);
  const { program } = await harness.openAndSettle([file], { timeoutMs: 300000 });
  await program.waitForScreen((s) => s.rows === 1000 && s.settled, 'the first page', 60000);
  // Start from a page of 100 rows so that choosing 1,000 loads a page like the others.
  await choosePageSize(program, '100 件', 100);
  console.log(`sheet of ${rows.toLocaleString('en')} rows x 5 columns, window 1280x800, ${frames} frames per run`);
  for (const [label, pageRows] of [
    ['1,000 件', 1000],
    ['50,000 件', Math.min(50000, rows)],
    ['全て', rows],
  ]) {
    const loadMs = await choosePageSize(program, label, pageRows);
    console.log(`\npage "${label}" (${pageRows.toLocaleString('en')} rows): shown ${loadMs} ms after the click`);
    for (const [what, step] of [
      ['idle (no scrolling)', 0],
      ['steady 120 px/frame', 120],
      ['jumps 6,000 px/frame', 6000],
    ]) {
      const intervals = await program.executeAsync(scrollAndMeasure, [step, frames]);
      console.log(`  ${what.padEnd(22)} ${summary(intervals)}`);
    }
  }
} finally {
  await harness.stop();
  await removeFixtureDir(dir);
}
