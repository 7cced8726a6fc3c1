// The page's figures for BENCHMARKS.md: its size, the time to its first frame, its load while
// the desktop is idle (with a blank page for comparison), and the time from an input to the
// frame that shows it. Prints a Markdown table.
//
//   node bench.mjs --url URL [--chromium PATH] [--idle SECONDS] [--loads N]
import { gzipSync } from 'node:zlib';
import { parseArgs } from 'node:util';
import {
  descendantCpuSeconds, findChromium, launch, mainThreadLoad, openPage, pagePoint,
} from './harness.mjs';

const { values: options } = parseArgs({
  options: {
    url: { type: 'string' },
    shots: { type: 'string' },  // accepted for the runner's sake; not used
    out: { type: 'string' },
    chromium: { type: 'string' },
    idle: { type: 'string', default: '30' },
    loads: { type: 'string', default: '10' },
  },
});
const idleSeconds = Number(options.idle);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `median ${median.toFixed(1)}, min ${sorted[0].toFixed(1)}, max ${sorted.at(-1).toFixed(1)}`;
}

// Everything fetched before the first frame, and what comes after it (the service worker and
// the files it keeps, the manifest and its icons).
async function sizes() {
  const rows = [];
  const size = async (file) => {
    const bytes = Buffer.from(await (await fetch(new URL(file, options.url))).arrayBuffer());
    return { bytes: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
  };
  let total = 0;
  for (const file of ['index.html', 'page.js', 'desk16.js', 'desk16.wasm']) {
    const { bytes, gzipped } = await size(file);
    total += gzipped;
    rows.push(`| ${file} | ${bytes} bytes, ${gzipped} gzipped |`);
  }
  rows.push(`| the first frame's files together | ${total} bytes gzipped (${(total / 1024).toFixed(1)} KiB) |`);
  let after = 0;
  const later = ['capture.js', 'sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
  for (const file of later) after += (await size(file)).gzipped;
  rows.push(`| after the first frame: ${later.join(', ')} | ${after} bytes gzipped |`);
  let play = 0;
  for (const file of ['desk16-play.js', 'desk16-play.wasm']) play += (await size(file)).gzipped;
  rows.push(`| for ?play=, in place of desk16.js and desk16.wasm: desk16-play.js and desk16-play.wasm | ${play} bytes gzipped |`);
  return rows;
}

// The time of each first frame, and the files the page fetched before it (they must be the four
// that sizes() weighs).
async function firstFrames(browser) {
  const times = [];
  for (let i = 0; i < Number(options.loads); ++i) {
    const { context, page } = await openPage(browser, options.url, { realClock: true });
    const { first, fetched } = await page.evaluate(() => ({
      first: desk16.firstFrameMs,
      fetched: performance.getEntriesByType('resource')
        .filter((entry) => entry.startTime <= desk16.firstFrameMs)
        .map((entry) => new URL(entry.name).pathname.replace(/.*\//, '')),
    }));
    const expected = ['desk16.js', 'desk16.wasm', 'page.js'];
    if (JSON.stringify([...fetched].sort()) !== JSON.stringify(expected)) {
      throw new Error(`the first frame fetched ${fetched.join(', ')}, not ${expected.join(', ')}`);
    }
    times.push(first);
    await context.close();
  }
  return times;
}

// The whole browser's CPU (every process) and the page's main thread, over the idle time.
async function idleLoad(page) {
  const cpuBefore = descendantCpuSeconds();
  const started = performance.now();
  const mainThread = await mainThreadLoad(page, idleSeconds);
  const wholeBrowser = (descendantCpuSeconds() - cpuBefore) / ((performance.now() - started) / 1000);
  return { mainThread, wholeBrowser };
}

async function blankLoad(browser) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto('about:blank');
  await sleep(1000);
  const load = await idleLoad(page);
  await context.close();
  return load;
}

// The time from each input event to the first frame presented after it.
async function inputToFrame(page, send, count) {
  await page.evaluate(() => {
    if (!globalThis.benchInputs) {
      for (const type of ['keydown', 'mousemove']) {
        window.addEventListener(type, (event) => benchInputs.push(event.timeStamp), true);
      }
    }
    globalThis.benchInputs = [];
  });
  for (let i = 0; i < count; ++i) {
    await send(i);
    await sleep(40);
  }
  return page.evaluate(() => benchInputs.map((t) => desk16.frameTimes.find((f) => f >= t) - t));
}

const browser = await launch(options.chromium || findChromium());
const rows = ['| what | figure |', '|---|---|', ...(await sizes())];
rows.push(`| first frame after navigation, ${options.loads} loads | ${summary(await firstFrames(browser))} ms |`);

const { page } = await openPage(browser, options.url, { realClock: true });
await sleep(1000);
const idle = await idleLoad(page);
const blank = await blankLoad(browser);
const percent = (x) => `${(x * 100).toFixed(2)} %`;
rows.push(`| idle over ${idleSeconds} s, page's main thread | ${percent(idle.mainThread)} of a core (blank page: ${percent(blank.mainThread)}) |`);
rows.push(`| idle over ${idleSeconds} s, whole browser | ${percent(idle.wholeBrowser)} of a core (blank page: ${percent(blank.wholeBrowser)}) |`);

const moves = await inputToFrame(page, async (i) => {
  const at = await pagePoint(page, 100 + 3 * i, 100 + 2 * i);
  await page.mouse.move(at.x, at.y);
}, 50);
rows.push(`| pointer move to frame, ${moves.length} moves | ${summary(moves)} ms |`);

const run = await pagePoint(page, 20, 467);
await page.mouse.click(run.x, run.y);
await sleep(200);
const keys = await inputToFrame(page, (i) => page.keyboard.press(i % 2 ? 'Backspace' : 'a'), 50);
rows.push(`| key in the Run field to frame, ${keys.length} keys | ${summary(keys)} ms |`);

console.log(`Chromium ${browser.version()}, headless, --disable-gpu\n`);
console.log(rows.join('\n'));
await browser.close();
