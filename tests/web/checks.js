// What the page's test checks in every browser: the checks and their
// tally, and the frames, where the canvas lies and the report line, each
// asked of a page through page.evaluate (and, for what the screen shows,
// page.screenshot).
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

// The snapshot tool that draws the frames the page must show, and a folder
// for its pictures; set by the test before any check.
const drawing = { snapshotTool: null, work: null };

// The checks' outcome so far, and the browser named in front of every
// check's name.
const tally = { passed: 0, failed: 0, browser: '' };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function check(name, body) {
  try {
    await body();
    tally.passed++;
    console.log(`ok: ${tally.browser}${name}`);
  } catch (err) {
    tally.failed++;
    console.log(`FAIL: ${tally.browser}${name}: ${err.message}`);
  }
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// Frame `frame` (0 the first) with the pointer blob at `pointer`, or where it
// starts when null, as 120000 grey levels in rows from the top.
function expectedFrame(frame, pointer) {
  const file = path.join(drawing.work, 'frame.bmp');
  const args = ['--frame', String(frame)];
  if (pointer) args.push('--pointer', `${pointer[0]},${pointer[1]}`);
  execFileSync(drawing.snapshotTool, [...args, file]);
  const bmp = fs.readFileSync(file);
  const offset = bmp.readUInt32LE(10);
  const width = bmp.readInt32LE(18);
  const height = bmp.readInt32LE(22);
  assert(width === 400 && Math.abs(height) === 300 && bmp.readUInt16LE(28) === 8, 'the snapshot is not a 400x300 8-bit picture');
  const grey = Buffer.alloc(400 * 300);
  for (let y = 0; y < 300; y++) {
    const row = height > 0 ? 299 - y : y; // bottom-up unless the height is negative
    bmp.copy(grey, y * 400, offset + row * 400, offset + row * 400 + 400);
  }
  // The palette is the grey ramp, so an index is its grey level. It follows
  // the header, whose size depends on the library that wrote it, and the
  // fourth byte of each entry is unused (or an opaque alpha).
  const palette = 14 + bmp.readUInt32LE(14);
  for (let i = 0; i < 256; i++) {
    assert((bmp.readUInt32LE(palette + 4 * i) & 0xffffff) === i * 0x010101, 'the snapshot palette is not grey');
  }
  return grey;
}

// The canvas as it stands and the number of frames shown, read in one turn
// of the page so that no frame can come between them.
function readCanvas(page) {
  return page.evaluate(() => {
    const shown = Module._kimallusFrameCount();
    const copy = document.createElement('canvas');
    copy.width = 400;
    copy.height = 300;
    const context = copy.getContext('2d');
    context.drawImage(document.getElementById('canvas'), 0, 0);
    const rgba = context.getImageData(0, 0, 400, 300).data;
    let grey = '';
    let notGrey = 0;
    for (let i = 0; i < rgba.length; i += 4) {
      if (rgba[i] !== rgba[i + 1] || rgba[i] !== rgba[i + 2] || rgba[i + 3] !== 255) notGrey++;
      grey += String.fromCharCode(rgba[i]);
    }
    return { shown, notGrey, grey: btoa(grey) };
  });
}

async function expectFrame(page, pointer, what) {
  const { shown, notGrey, grey } = await readCanvas(page);
  assert(shown > 0, `${what}: no frame shown yet`);
  assert(notGrey === 0, `${what}: ${notGrey} pixels are not opaque grey`);
  const got = Buffer.from(grey, 'base64');
  const want = expectedFrame(shown - 1, pointer);
  let differ = 0;
  let first = -1;
  for (let i = 0; i < want.length; i++) {
    if (got[i] !== want[i]) {
      differ++;
      if (first < 0) first = i;
    }
  }
  assert(differ === 0, `${what}: frame ${shown - 1} differs from the snapshot in ${differ} pixels, ` +
    `first at (${first % 400}, ${Math.floor(first / 400)}): page ${got[first]}, snapshot ${want[first]}`);
  return shown;
}

const frameCount = (page) => page.evaluate(() => Module._kimallusFrameCount());

// Waits until the page has shown `count` frames more than it had.
async function framesPass(page, count) {
  const start = await frameCount(page);
  const deadline = Date.now() + 30000;
  while ((await frameCount(page)) < start + count) {
    assert(Date.now() < deadline, `fewer than ${count} frames in 30 s`);
    await sleep(20);
  }
}

// Where the canvas lies, in device pixels, and its scale: it must lie on
// whole device pixels, each demo pixel a square of them.
async function canvasGeometry(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { ratio: window.devicePixelRatio, edges: [r.left, r.top, r.width, r.height] };
  });
  const [left, top, width, height] = box.edges.map((v) => v * box.ratio);
  const scale = Math.round(width / 400);
  // The browsers keep layout positions to 1/64 CSS pixel or finer.
  const whole = (v) => Math.abs(v - Math.round(v)) < 1 / 32;
  assert([left, top, width / 400, height / 300].every(whole) && scale >= 1 && Math.round(height / 300) === scale,
    `at ratio ${box.ratio} the canvas lies at (${left}, ${top}), ${width}x${height} device pixels`);
  return { ratio: box.ratio, left: Math.round(left), top: Math.round(top), scale };
}

// The point `inside` device pixels right of and below the corner of demo
// pixel (x, y), in CSS pixels.
function pointIn(geometry, [x, y], inside) {
  const { ratio, left, top, scale } = geometry;
  return [(left + x * scale + inside) / ratio, (top + y * scale + inside) / ratio];
}

// The demo pixel drawn under a point given in CSS pixels.
function pixelUnder(geometry, point) {
  const { ratio, left, top, scale } = geometry;
  return point.map((v, i) => Math.min([399, 299][i],
    Math.max(0, Math.floor(Math.round((v * ratio - [left, top][i]) * 64) / 64 / scale))));
}

// The number of device pixels of the canvas, as the screen shows it, that
// differ from frame `want` scaled up. The screenshot is in device pixels.
// (A page here is what page.evaluate and page.screenshot are asked of: the
// driver's, or one that drives WebKit in its place.)
async function screenDiffers(page, geometry, want) {
  const { left, top, scale } = geometry;
  const shot = await page.screenshot({ encoding: 'base64' });
  const grey = await page.evaluate(async (png, x, y, w, h) => {
    const image = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
    const context = new OffscreenCanvas(w, h).getContext('2d');
    context.drawImage(image, -x, -y);
    const rgba = context.getImageData(0, 0, w, h).data;
    let bytes = '';
    for (let i = 0; i < rgba.length; i += 4) bytes += String.fromCharCode(rgba[i]);
    return btoa(bytes);
  }, shot, left, top, 400 * scale, 300 * scale);
  const drawn = Buffer.from(grey, 'base64');
  let differ = 0;
  for (let i = 0; i < drawn.length; i++) {
    const x = Math.floor((i % (400 * scale)) / scale);
    const y = Math.floor(Math.floor(i / (400 * scale)) / scale);
    if (drawn[i] !== want[y * 400 + x]) differ++;
  }
  return differ;
}

// After the run has ended, however: the report line on the page and on the
// console (`logs`, its lines, or what gives them), agreeing with the frames
// shown, and no frame after it. Its count.
async function reportAgrees(page, logs) {
  const shown = await frameCount(page);
  await sleep(300);
  assert(await frameCount(page) === shown, 'frames still come after the run ended');
  const text = await page.evaluate(() => document.getElementById('output').textContent);
  const m = /^Aika: (\d+)\.(\d{3}) sek, framet: (\d+) kpl, fps: (\d+\.\d{3})\n$/.exec(text);
  assert(m, `the page shows ${JSON.stringify(text)}`);
  const ms = Number(m[1]) * 1000 + Number(m[2]);
  assert(Number(m[3]) === shown, `the report counts ${m[3]} frames, the page showed ${shown}`);
  assert(ms > 0, 'no time passed');
  const rate = (shown * 1000) / ms;
  assert(Math.abs(Number(m[4]) - rate) < 0.0015, `fps ${m[4]} is not ${shown} frames in ${ms} ms`);
  const logged = typeof logs === 'function' ? await logs() : logs;
  assert(logged.includes(text.trim()), `the console has no report line: ${JSON.stringify(logged)}`);
  return shown;
}

module.exports = {
  tally, drawing, sleep, check, assert, expectedFrame, readCanvas, expectFrame, frameCount, framesPass,
  canvasGeometry, pointIn, pixelUnder, screenDiffers, reportAgrees,
};
