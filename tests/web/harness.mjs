// What the browser test and the benchmark share: Chromium on the page, the canvas as the screen's
// 640x480 pixels, PNG shots, and the CPU time of the browser's processes.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

export const kWidth = 640;
export const kHeight = 480;

// Debian's Chromium, found on PATH. Playwright adds --no-sandbox itself.
export function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

export async function launch(executablePath) {
  return chromium.launch({
    executablePath,
    headless: true,
    // The embedding test's host page comes from another origin that the browser takes for a
    // public one, and a public page may not frame a local address (127.0.0.1) in Chromium.
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-features=LocalNetworkAccessChecks'],
  });
}

// A page at a viewport where the screen fits twice over, with the clock held at 1:07 PM on
// 12-22-2026 in UTC (the headless scripts' reading) unless `realClock` is set, or at `at` in
// `timezoneId`. `device` adds to the browser context's options (a phone's deviceScaleFactor,
// isMobile and hasTouch); `prepare(page)` runs before the page is opened (routes, listeners).
export async function openPage(browser, url, {
  width = 1400, height = 1000, realClock = false, at = new Date('2026-12-22T13:07:00Z'),
  timezoneId = 'UTC', device = {}, prepare = async () => {},
} = {}) {
  const context = await browser.newContext({ viewport: { width, height }, timezoneId, ...device });
  const page = await context.newPage();
  if (!realClock) await page.clock.setFixedTime(at);
  await prepare(page);
  await page.goto(url);
  await page.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 60000 });
  return { context, page };
}

// The canvas as the user sees it: a screenshot of the element, each screen pixel a whole block
// of device pixels.
export async function screenOf(page) {
  const png = PNG.sync.read(await page.locator('#screen').screenshot());
  return { width: png.width, height: png.height, data: png.data };
}

// The canvas's own pixels, 640x480, whatever its size on the page (with ?fill, those of the
// canvas the program draws on).
export async function canvasOf(page) {
  const base64 = await page.evaluate(() => {
    const canvas = globalThis.desk16Page?.picture ?? document.getElementById('screen');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return { width: kWidth, height: kHeight, data: Buffer.from(base64, 'base64') };
}

export function readPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

// Compares a screenshot at a whole scale with a 640x480 shot: every device pixel of each block
// must be the shot's colour. Returns the number of screen pixels that differ and the first.
export function compareWithShot(screen, shot) {
  const scale = screen.width / kWidth;
  if (!Number.isInteger(scale) || screen.height !== kHeight * scale) {
    return { differing: kWidth * kHeight, first: `a screenshot of ${screen.width}x${screen.height}` };
  }
  let differing = 0;
  let first = null;
  for (let y = 0; y < kHeight; ++y) {
    for (let x = 0; x < kWidth; ++x) {
      const want = (y * kWidth + x) * 4;
      if (!blockIs(screen, scale, x, y, shot.data, want)) {
        ++differing;
        first ??= `${x},${y}`;
      }
    }
  }
  return { differing, first };
}

function blockIs(screen, scale, x, y, rgba, at) {
  for (let dy = 0; dy < scale; ++dy) {
    for (let dx = 0; dx < scale; ++dx) {
      const i = ((y * scale + dy) * screen.width + x * scale + dx) * 4;
      for (let c = 0; c < 3; ++c) if (screen.data[i + c] !== rgba[at + c]) return false;
    }
  }
  return true;
}

export function writeScreen(file, screen) {
  const png = new PNG({ width: screen.width, height: screen.height });
  png.data = Buffer.from(screen.data);
  fs.writeFileSync(file, PNG.sync.write(png));
}

// Where on the page screen pixel (x, y) is: the middle of its block.
export async function pagePoint(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  const scale = box.width / kWidth;
  return { x: box.x + (x + 0.5) * scale, y: box.y + (y + 0.5) * scale };
}

// The renderer's main-thread busy time over `seconds`, as a fraction of one core.
export async function mainThreadLoad(page, seconds) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const read = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const before = await read();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await read();
  await cdp.detach();
  return (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
}

// CPU seconds used so far by every process descended from this one (the browser and all its
// helpers), from /proc.
export function descendantCpuSeconds() {
  const ticks = Number(process.env.CLK_TCK || 100);
  const parents = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
    } catch {}
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) {
      if (p === process.pid) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}
