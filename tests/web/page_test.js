// The web page in Debian's chromium and firefox-esr, headless, and in
// WebKitGTK, as a visitor meets it:
//
//   node page_test.js PAGE_DIR SNAPSHOT_TOOL ONE_FILE
//
// Serves PAGE_DIR on 127.0.0.1 and checks that the page starts without an
// error, that its canvas holds, pixel for pixel, the frame the snapshot tool
// (a desktop build, drawing with the same field and motion code) draws for
// the frame number the page has reached, before and after real pointer
// input; that in windows and at device pixel ratios where the page falls
// between device pixels, the canvas is drawn on whole ones and the pointer's
// blob lands on the pixel under it; that Escape stops it with a well-formed
// report line that agrees with the frames shown; and that a page whose
// program cannot start says so. On phones and a tablet, in Chromium's
// mobile emulation with a touch screen, portrait and then landscape: that
// the whole canvas fits the window at the largest whole scale with the
// lines off it where there is room, that a finger steers the blob to the
// pixel under it without scrolling or zooming the page and a second finger
// changes nothing, and that the end control ends the run as Escape does.
// The same of the page in one file (ONE_FILE), opened from disk in a folder
// of its own. In Chromium, the served page as an app: installable, and
// after one visit opened and run with the server gone. In WebKitGTK, the
// same frames, pointer and Escape, served and from disk (webkit.js). The
// served page through Lighthouse, as a phone and a desktop (audits.js). And
// that the server sends its files compressed as asked and shrugs off what
// an attacker might send it.
'use strict';
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const zlib = require('zlib');
const { launchChromium, launchFirefox } = require('./browser.js');
const {
  tally, drawing, check, assert, expectedFrame, expectFrame, frameCount, framesPass,
  canvasGeometry, pointIn, pixelUnder, screenDiffers, reportAgrees,
} = require('./checks.js');
const { serve } = require('../../web/serve.js');
const { inWebKit } = require('./webkit.js');
const { audit, shortOf } = require('./audits.js');

const [pageDir, snapshotTool, oneFile] = process.argv.slice(2);
if (!pageDir || !snapshotTool || !oneFile) {
  console.error('usage: node page_test.js PAGE_DIR SNAPSHOT_TOOL ONE_FILE');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kimallusmylly-web-'));
Object.assign(drawing, { snapshotTool, work });
// In `browser`, or a context of it.
async function openPage(browser, url, prepare, viewport = { width: 1000, height: 800 }) {
  const page = await browser.newPage();
  const problems = [];
  const logs = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`);
    else logs.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.setViewport(viewport);
  await page.bringToFront();
  if (prepare) await prepare(page);
  await page.goto(url);
  return { page, problems, logs };
}

async function started(page) {
  await page.waitForFunction(() => programStarted &&
    Module._kimallusFrameCount() > 0, { timeout: 60000 }).catch(async () => {
    const shows = await page.evaluate(() => [document.visibilityState, document.body.innerText]);
    throw new Error(`no frame within 60 s; the page is ${shows[0]} and says ${JSON.stringify(shows[1])}`);
  });
}

// Ends the run; the frames it showed.
async function pressEscape(page) {
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('output').textContent.includes('Aika:'), { timeout: 30000 });
  return frameCount(page);
}

// In a window where the page's own layout would put the canvas between
// device pixels: the canvas must lie on whole ones, and a pointer just
// inside the corner of pixel (123, 77) must bring the blob to the pixel
// drawn under it (a position cut to whole CSS pixels falls on the one
// before).
async function pointerLands(browser, url, viewport) {
  const { page, problems } = await openPage(browser, url, null, viewport);
  await started(page);
  const geometry = await canvasGeometry(page);
  // Firefox's driver moves the pointer by whole CSS pixels only.
  const pointer = pointIn(geometry, [123, 77], 0.25)
    .map((v) => (tally.browser.startsWith('firefox') ? Math.round(v) : v));
  const under = pixelUnder(geometry, pointer);
  await page.mouse.move(...pointer);
  await framesPass(page, 50);
  await expectFrame(page, under, `pointer over pixel (${under})`);
  const want = expectedFrame((await pressEscape(page)) - 1, under);
  const differ = await screenDiffers(page, geometry, want);
  assert(differ === 0, `${differ} device pixels of the canvas differ from the frame scaled by ${geometry.scale}`);
  assert(problems.length === 0, problems.join('; '));
  await page.close();
}

// A failed start must be said on the page in words, not leave it blank. In
// a browser context of its own, where no service worker of an earlier visit
// fetches the page's files past what `prepare` does to its requests.
async function expectFailure(browser, url, prepare, words) {
  const context = await browser.createBrowserContext();
  try {
    const { page } = await openPage(context, url, prepare);
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('could not run'),
      { timeout: 30000 });
    const status = await page.$eval('#status', (e) => e.textContent);
    assert(words.test(status), `the page says "${status}"`);
  } finally {
    await context.close();
  }
}

async function inBrowser(browser, url) {
  {
    const { page, problems, logs } = await openPage(browser, url);
    await check('the page starts, titled by the caption, at a whole scale with sharp pixels', async () => {
      await started(page);
      assert(await page.title() === 'Kimallusmylly', `the title is "${await page.title()}"`);
      const look = (id) => page.$eval(id, (c) => {
        const r = c.getBoundingClientRect();
        return `${c.width}x${c.height} shown at ${r.width}x${r.height} from (${r.left}, ${r.top})`;
      });
      // 1000x800 leaves room for twice the size. What is seen is drawn on
      // device pixels, over the program's canvas, and scaled by no one.
      const [canvas, screen] = [await look('#canvas'), await look('#screen')];
      assert(canvas.startsWith('400x300 shown at 800x600 '), `the canvas is ${canvas}`);
      assert(screen === canvas.replace('400x300', '800x600'), `the canvas is ${canvas}, what is seen ${screen}`);
      assert(await page.$eval('#end', (e) => e.hidden), 'a window with a keyboard is offered the end control');
    });
    await check('the canvas is the renderer\'s frame, at two moments, with no pointer', async () => {
      const first = await expectFrame(page, null, 'first look');
      await framesPass(page, 400); // past a whole orbit
      const second = await expectFrame(page, null, 'second look');
      assert(second > first, 'the frame count did not advance');
    });
    // Canvas pixel (x, y) to page coordinates: the middle of its square.
    const box = await page.$eval('#canvas', (c) => { const r = c.getBoundingClientRect(); return { left: r.left, top: r.top, scale: r.width / 400 }; });
    const at = (x, y) => [box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale];
    await check('a pointer move over the canvas brings the pointer blob', async () => {
      await page.mouse.move(...at(300, 90));
      await framesPass(page, 50);
      await expectFrame(page, [300, 90], 'pointer at (300, 90)');
    });
    await check('a button press and release bring it too, to the corner pixel', async () => {
      await page.mouse.move(...at(399, 299));
      await page.mouse.down({ button: 'right' });
      await page.mouse.up({ button: 'right' });
      await framesPass(page, 50);
      await expectFrame(page, [399, 299], 'button at (399, 299)');
    });
    await check('Escape ends the run with a report line that agrees with the frames', async () => {
      const shown = await pressEscape(page);
      assert(await reportAgrees(page, logs) === shown, 'frames came after Escape');
      await expectFrame(page, [399, 299], 'the last frame, left on the canvas');
    });
    await check('the page logged no error and loaded every file', async () => {
      assert(problems.length === 0, problems.join('; '));
    });
    await page.close();

    await check('without WebAssembly the page says so', () => expectFailure(browser, url,
      (p) => p.evaluateOnNewDocument(() => { delete window.WebAssembly; }), /no WebAssembly/));
    for (const ext of ['wasm', 'js']) {
      await check(`a missing .${ext} file is named on the page`, () => expectFailure(browser, url, async (p) => {
        await p.setRequestInterception(true);
        p.on('request', (r) => (r.url().endsWith(`kimallusmylly.${ext}`) ? r.respond({ status: 404, body: '' }) : r.continue()));
      }, new RegExp(`kimallusmylly\\.${ext} did not load`)));
    }
  }
  // Scale 1 with the canvas's top between device pixels under the page's
  // own layout, and scale 2 at a ratio that makes a demo pixel 4/3 CSS pixel.
  for (const ratio of [1, 1.5]) {
    await check(`the pointer lands on the pixel drawn under it, 700x501 at ratio ${ratio}`, async () => {
      // Chromium's emulated ratio is no screen's (see browser.js).
      const own = tally.browser.startsWith('chromium') && ratio !== 1 ? await launchChromium(ratio) : null;
      try {
        await pointerLands(own || browser, url, { width: 700, height: 501, deviceScaleFactor: own ? 0 : ratio });
      } finally {
        await own?.close();
      }
    });
  }
  // The driver emulates a phone in Chromium only, laid out in CSS pixels at
  // its own ratio; a phone's ratio is the screen's, as for 1.5 above.
  if (tally.browser.startsWith('chromium')) {
    for (const ratio of new Set(handhelds.map((device) => device.ratio))) {
      const own = await launchChromium(ratio);
      try {
        for (const device of handhelds.filter((d) => d.ratio === ratio)) await handheld(own, url, device);
      } finally {
        await own.close();
      }
    }
  }
}

// Phones and a tablet, portrait size and ratio, turned to landscape during
// the run. Where the window leaves no room beside or below the canvas
// (overlaid), the lines and the end control may lie over its edge.
const handhelds = [
  { size: [320, 568], ratio: 2 },
  { size: [390, 844], ratio: 3 },
  { size: [412, 915], ratio: 2.625 },
  { size: [411, 823], ratio: 3.5 },
  { size: [768, 1024], ratio: 2, overlaid: ['landscape'] },
];

// What a visitor sees of the page, in CSS pixels: the window, the canvas,
// the status, report and end control, and the scroll position and zoom.
function pageView(page) {
  return page.evaluate(() => {
    const rect = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { name: id, left: r.left, top: r.top, right: r.right, bottom: r.bottom, shown: r.width > 0 && r.height > 0 };
    };
    return {
      width: document.documentElement.clientWidth, height: document.documentElement.clientHeight,
      canvas: rect('canvas'), lines: ['status', 'output', 'end'].map(rect),
      moved: [window.scrollX, window.scrollY, visualViewport.scale, visualViewport.offsetLeft, visualViewport.offsetTop].join(),
    };
  });
}

// The whole canvas in the window at the largest whole number of device
// pixels per demo pixel that keeps it there, and what the page says in the
// window too, off the canvas unless there is no room.
async function fitsWindow(page, overlaid, what) {
  const view = await pageView(page);
  const geometry = await canvasGeometry(page);
  const { ratio, scale } = geometry;
  const largest = Math.max(1, Math.floor(Math.min((view.width * ratio) / 400, (view.height * ratio) / 300)));
  assert(scale === largest, `the canvas is at ${scale} device pixels a demo pixel, not ${largest}`);
  const inside = (r) => r.left > -1 / 64 && r.top > -1 / 64 && r.right < view.width + 1 / 64 && r.bottom < view.height + 1 / 64;
  const c = view.canvas;
  for (const r of [c, ...view.lines.filter((line) => line.shown)]) {
    assert(inside(r), `#${r.name} lies at ${JSON.stringify(r)}, outside ${view.width}x${view.height}`);
    assert(r === c || overlaid || r.right <= c.left || c.right <= r.left || r.bottom <= c.top || c.bottom <= r.top,
      `#${r.name} lies over the canvas ${what}`);
  }
  return geometry;
}

async function blobAt(page, pixel, what) {
  await framesPass(page, 50);
  await expectFrame(page, pixel, what);
}

// The first finger down, its drag and its lift steer the blob to the pixel
// drawn under it, on a page made taller than the window, which is neither
// scrolled nor zoomed. Points just inside a pixel's corners fall in the
// next pixel when rounded, in the one before when cut to whole CSS pixels.
// The finger goes up, which would scroll the page down. Where the blob ends.
async function fingerSteers(page, touch, geometry, blob) {
  const before = (await pageView(page)).moved;
  await blobAt(page, blob, 'before the finger');
  const start = pointIn(geometry, [123, 277], geometry.scale / 2);
  await touch('touchStart', [start]);
  await blobAt(page, [123, 277], 'a finger on the middle of pixel (123, 277)');
  const end = pointIn(geometry, [300, 20], 0.25);
  for (let step = 1; step <= 8; step++) await touch('touchMove', [start.map((v, i) => v + ((end[i] - v) * step) / 8)]);
  await blobAt(page, [300, 20], 'dragged to just inside the corner of pixel (300, 20)');
  await touch('touchMove', [pointIn(geometry, [392, 9], geometry.scale - 0.25)]);
  await touch('touchEnd', []);
  await blobAt(page, [392, 9], 'lifted just inside the far corner of pixel (392, 9)');
  // A tap where the position cut to whole CSS pixels is in another pixel,
  // where the browser's mouse events made from a touch would put the blob
  // (if there is such a pixel: not where demo pixels are whole CSS pixels).
  const cut = (x) => pixelUnder(geometry, pointIn(geometry, [x, 250], 0.25).map(Math.floor))[0] !== x;
  const tap = [Array.from({ length: 300 }, (_, i) => 40 + i).find(cut) ?? 40, 250];
  await touch('touchStart', [pointIn(geometry, tap, 0.25)]);
  await touch('touchEnd', []);
  await blobAt(page, tap, `tapped just inside the corner of pixel (${tap})`);
  // And as the driver's touch screen taps, at whole CSS pixels.
  const whole = pointIn(geometry, [200, 150], geometry.scale / 2).map(Math.round);
  await page.touchscreen.tap(...whole);
  const under = pixelUnder(geometry, whole);
  await blobAt(page, under, `tapped at (${whole}) over pixel (${under})`);
  const after = (await pageView(page)).moved;
  assert(after === before, `the page's scroll and zoom went from ${before} to ${after}`);
  return under;
}

// While the first finger is down, a second one pinching out, and staying
// on after the first lifts, changes nothing. Where the blob ends.
async function secondFinger(page, touch, geometry) {
  const before = (await pageView(page)).moved;
  const first = pointIn(geometry, [150, 150], geometry.scale / 2);
  const second = pointIn(geometry, [250, 160], 0.25);
  await touch('touchStart', [first]);
  await touch('touchStart', [first, second]);
  await blobAt(page, [150, 150], 'a second finger down');
  const apart = [pointIn(geometry, [30, 140], 0.25), pointIn(geometry, [380, 170], 0.25)];
  for (let step = 1; step <= 8; step++) {
    await touch('touchMove', [first, second].map((p, f) => p.map((v, i) => v + ((apart[f][i] - v) * step) / 8)));
  }
  await blobAt(page, [30, 140], 'both fingers moved apart');
  await touch('touchMove', [null, pointIn(geometry, [200, 200], 0.25)]); // the first lifts
  await touch('touchEnd', []);
  await blobAt(page, [30, 140], 'the first finger lifted, then the second moved and lifted');
  const after = (await pageView(page)).moved;
  assert(after === before, `the page's scroll and zoom went from ${before} to ${after}`);
  return [30, 140];
}

// One run, in portrait and then turned to landscape, ended by the control.
async function handheld(browser, url, { size, ratio, overlaid = [] }) {
  const viewport = (landscape) => ({
    width: size[landscape ? 1 : 0], height: size[landscape ? 0 : 1], deviceScaleFactor: 0,
    isMobile: true, hasTouch: true, isLandscape: landscape,
  });
  const { page, problems, logs } = await openPage(browser, url, null, viewport(false));
  // Fingers by CSS position, fractions kept, each by its place in the list;
  // one missing from the list (or null) is lifted.
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.flatMap((p, id) => (p ? [{ x: p[0], y: p[1], id }] : [])),
  });
  let blob = null;
  let geometry;
  let named;
  try {
    await started(page);
    // Taller than the window, so that a drag not kept from it would scroll.
    await page.evaluate(() => document.body.insertAdjacentHTML('beforeend',
      '<div style="position: absolute; top: 0; width: 1px; height: 300vh; visibility: hidden"></div>'));
    for (const orientation of ['portrait', 'landscape']) {
      const { width, height } = viewport(orientation === 'landscape');
      named = `${width}x${height} at ratio ${ratio}`;
      if (orientation === 'landscape') {
        // Turned during the run: the page fits itself again at the resize.
        await page.setViewport(viewport(true));
        await page.waitForFunction((w, h) => document.documentElement.clientWidth === w &&
          document.documentElement.clientHeight === h, {}, width, height);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      }
      await check(`${named}: the whole canvas fits the window at the largest scale, on device pixels`, async () => {
        geometry = await fitsWindow(page, overlaid.includes(orientation), orientation);
      });
      await check(`${named}: a finger steers the blob to the pixel under it, the page neither scrolled nor zoomed`, async () => {
        blob = await fingerSteers(page, touch, geometry, blob);
      });
      await check(`${named}: a second finger changes nothing the first did not`, async () => {
        blob = await secondFinger(page, touch, geometry);
      });
    }
    await check(`${named}: the end control ends the run as Escape does, and the report line shows`, async () => {
      const end = (await pageView(page)).lines[2];
      assert(end.shown, 'the page offers no end control');
      await page.touchscreen.tap(Math.round((end.left + end.right) / 2), Math.round((end.top + end.bottom) / 2));
      await page.waitForFunction(() => document.getElementById('output').textContent.includes('Aika:'), { timeout: 30000 });
      const shown = await reportAgrees(page, logs);
      await expectFrame(page, blob, 'the last frame');
      const status = await page.$eval('#status', (e) => e.textContent);
      assert(/run has ended/.test(status), `the page says "${status}"`);
      assert(!(await pageView(page)).lines[2].shown, 'the end control is still offered');
      await fitsWindow(page, overlaid.includes('landscape'), 'after the run');
      if (!overlaid.includes('landscape')) {
        const differ = await screenDiffers(page, geometry, expectedFrame(shown - 1, blob));
        assert(differ === 0, `${differ} device pixels of the canvas differ from the frame scaled by ${geometry.scale}`);
      }
      assert(problems.length === 0, problems.join('; '));
    });
  } finally {
    await page.close();
  }
}

// The page in one file, opened from disk (a file:// address) with no server:
// the same frames, pointer and Escape as the served page, and the same
// message without WebAssembly, with nothing asked for but the file itself
// and what it carries in data: addresses (its WebAssembly, its icon).
async function fromDisk(browser, url) {
  const asked = [];
  const record = (p) => p.on('request', (r) => asked.push(r.url()));
  const { page, problems, logs } = await openPage(browser, url, record);
  await check('the page in one file starts from disk, titled, at a whole scale', async () => {
    await started(page);
    assert(await page.title() === 'Kimallusmylly', `the title is "${await page.title()}"`);
    const width = await page.$eval('#canvas', (c) => c.getBoundingClientRect().width);
    assert(width === 800, `the canvas is shown ${width} wide`);
  });
  await check('its canvas is the renderer\'s frame, before and after a pointer move and a button press', async () => {
    await expectFrame(page, null, 'no pointer');
    const box = await page.$eval('#canvas', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width / 400]; });
    const at = (x, y) => [box[0] + (x + 0.5) * box[2], box[1] + (y + 0.5) * box[2]];
    await page.mouse.move(...at(300, 90));
    await framesPass(page, 50);
    await expectFrame(page, [300, 90], 'pointer at (300, 90)');
    await page.mouse.move(...at(399, 299));
    await page.mouse.down();
    await page.mouse.up();
    await framesPass(page, 50);
    await expectFrame(page, [399, 299], 'button at (399, 299)');
  });
  await check('Escape ends its run with the report line', async () => {
    const shown = await pressEscape(page);
    const text = await page.$eval('#output', (e) => e.textContent);
    const m = /^Aika: \d+\.\d{3} sek, framet: (\d+) kpl, fps: \d+\.\d{3}\n$/.exec(text);
    assert(m && Number(m[1]) === shown, `after ${shown} frames the page shows ${JSON.stringify(text)}`);
    assert(logs.includes(text.trim()), `the console has no report line: ${JSON.stringify(logs)}`);
  });
  await check('it logged no error and asked for nothing but itself, and links no manifest to be installed by', async () => {
    const others = asked.filter((u) => u !== url && !u.startsWith('data:'));
    assert(problems.length === 0 && others.length === 0, [...problems, ...others].join('; '));
    const links = await page.$$eval('link[rel="manifest"], link[rel="apple-touch-icon"]', (l) => l.map((e) => e.outerHTML));
    assert(links.length === 0, links.join(' '));
  });
  await page.close();
  // Started without WebAssembly, the program's runtime would abort with words
  // of its own, and log them.
  await check('without WebAssembly it says so, and nothing else', async () => {
    const { page: bare, problems: noted } = await openPage(browser, url,
      (p) => p.evaluateOnNewDocument(() => { delete window.WebAssembly; }));
    await bare.waitForFunction(() => document.getElementById('status').textContent.includes('could not run'),
      { timeout: 30000 });
    const status = await bare.$eval('#status', (e) => e.textContent);
    assert(status === 'The demo could not run: this browser has no WebAssembly.' && noted.length === 0,
      `the page says "${status}"; ${noted.join('; ')}`);
    await bare.close();
  });
  await check('with ?loop=empty it says its empty loop is in the served page', () =>
    expectFailure(browser, `${url}?loop=empty`, null, /holds the demo alone; its empty loop is in the served page/));
}

// The served page as an app, in Chromium: installable, with the icon an
// iPhone's home screen takes; and, after one visit, a reload with the server
// stopped opens it from what its service worker kept, and it runs. While the
// server answers, a reload shows what the server has now, not what was kept.
// Served from a copy of its own, on a port no other visit has had a worker
// for.
async function asAnApp(browser) {
  const dir = path.join(work, 'app');
  fs.cpSync(pageDir, dir, { recursive: true });
  const server = await serve(dir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const { page, problems, logs } = await openPage(browser, url);
  try {
    await check('the served page is installable, with its manifest\'s icons and an iPhone\'s', async () => {
      await started(page);
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert(installabilityErrors.length === 0, `Chromium says ${JSON.stringify(installabilityErrors)}`);
      const sizes = await page.evaluate(async () => {
        const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
        const icons = [...manifest.icons.map((i) => [i.src, i.sizes]),
          [document.querySelector('link[rel="apple-touch-icon"]').href, '180x180']];
        return Promise.all(icons.map(async ([src, said]) => {
          const image = await createImageBitmap(await (await fetch(new URL(src, location.href))).blob());
          return [src, said, `${image.width}x${image.height}`];
        }));
      });
      const wrong = sizes.filter(([, said, is]) => said !== is);
      assert(wrong.length === 0, wrong.map(([src, said, is]) => `${src} is ${is}, not ${said}`).join('; '));
    });
    await check('after one visit, with the server gone, a reload opens the page and draws its frames', async () => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      // What the server has now is what an online reload shows (the
      // program sets the title, so the page is told by its description).
      const index = path.join(dir, 'index.html');
      const described = () => page.$eval('meta[name="description"]', (e) => e.content);
      const kept = await described();
      fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace(kept, 'Anew'));
      await page.reload();
      await started(page);
      assert(await described() === 'Anew', `online, the reload shows the page described "${await described()}"`);
      server.close();
      server.closeAllConnections();
      logs.length = 0;
      await page.reload();
      await started(page);
      assert(await described() === kept, `offline, the page is described "${await described()}"`);
      await expectFrame(page, null, 'offline');
      const shown = await pressEscape(page);
      assert(await reportAgrees(page, logs) === shown, 'frames came after Escape');
      assert(problems.length === 0, problems.join('; '));
    });
  } finally {
    await page.close();
    server.close();
  }
}

// Sends `request` as it stands; the status of the answer, 0 for none.
function rawRequest(port, request) {
  return new Promise((resolve, reject) => {
    let answer = '';
    const socket = net.connect(port, '127.0.0.1', () => socket.write(request));
    socket.setEncoding('latin1');
    socket.on('data', (d) => { answer += d; });
    socket.on('close', () => resolve(Number((/^HTTP\/1\.1 (\d{3}) /.exec(answer) || [0, 0])[1])));
    socket.on('error', reject);
  });
}

// A request with this Accept-Encoding, if any: the answer's headers and its
// body as sent.
function fetchRaw(port, name, accept, method = 'GET') {
  return new Promise((resolve, reject) => {
    const headers = accept === undefined ? {} : { 'Accept-Encoding': accept };
    http.request({ host: '127.0.0.1', port, path: name, method, headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ headers: res.headers, body: Buffer.concat(parts) }));
      res.on('error', reject);
    }).on('error', reject).end();
  });
}

// What an attacker might ask of the server, against a folder holding the
// page, a link out of it, a pipe and a folder named like files it serves.
async function serverChecks() {
  const dir = path.join(work, 'served');
  fs.mkdirSync(path.join(dir, 'folder.js'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'index.html'), 'page');
  // Larger than compression's framing, as the page's own files are.
  fs.writeFileSync(path.join(dir, 'app.js'), 'console.log("a line of the program");\n'.repeat(200));
  fs.writeFileSync(path.join(dir, 'app.wasm'), Buffer.from(Array.from({ length: 4000 }, (_, i) => (i * i) % 7)));
  fs.writeFileSync(path.join(dir, 'icon.png'), Buffer.alloc(4000));
  fs.writeFileSync(path.join(work, 'secret.js'), 'secret');
  fs.symlinkSync(path.join(work, 'secret.js'), path.join(dir, 'link.js'));
  execFileSync('mkfifo', [path.join(dir, 'pipe.js')]);
  const server = await serve(dir, 0);
  const port = server.address().port;
  const get = (name, method = 'GET') => `${method} ${name} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`;
  try {
    await check('the server answers malformed and hostile requests with 4xx and goes on serving', async () => {
      const cases = [
        [get('/index.html%00.js'), 400], [get('/%E0%A4%A.js'), 400], [get('/%ZZ.js'), 400],
        [get('/../secret.js'), 404], [get('/..%2fsecret.js'), 404], [get('/%2e%2e/secret.js'), 404],
        [get('/link.js'), 404], [get('/pipe.js'), 404], [get('/folder.js'), 404], [get('/folder.js/'), 404],
        [get(`/${'a'.repeat(300)}.js`), 404], [get(`/${'a'.repeat(20000)}.js`), 431],
        [get('/index.html', 'DELETE'), 405], [get('/', 'BREW'), 400], ['\x01\x02\r\n\r\n', 400],
        [get('/'), 200], [get('/index.html', 'HEAD'), 200],
      ];
      const wrong = [];
      for (const [request, status] of cases) {
        const got = await rawRequest(port, request);
        if (got !== status) wrong.push(`${JSON.stringify(request.slice(0, 40))}: ${got}, not ${status}`);
      }
      assert(wrong.length === 0, wrong.join('; '));
    });
    await check('the server sends text and WebAssembly compressed as the browser asks, the same bytes', async () => {
      const cases = [
        ['app.js', 'gzip, deflate, br', 'br'], ['app.wasm', 'gzip', 'gzip'], ['app.wasm', 'BR;Q=1', 'br'],
        ['app.js', 'br;q=0, gzip;q=0.5', 'gzip'], ['app.js', 'deflate, *', 'br'], ['app.js', '*;q=0', undefined],
        ['app.js', 'identity', undefined], ['app.js', undefined, undefined], ['icon.png', 'br, gzip', undefined],
      ];
      const wrong = [];
      for (const [name, accept, coding] of cases) {
        const sent = fs.readFileSync(path.join(dir, name));
        const got = await fetchRaw(port, `/${name}`, accept);
        const head = await fetchRaw(port, `/${name}`, accept, 'HEAD');
        const body = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync }[coding]?.(got.body) ?? got.body;
        const said = `${name} for ${JSON.stringify(accept)}`;
        if (got.headers['content-encoding'] !== coding) wrong.push(`${said}: ${got.headers['content-encoding']}, not ${coding}`);
        if (!body.equals(sent)) wrong.push(`${said}: not the file's bytes`);
        if (coding && got.body.length >= sent.length) wrong.push(`${said}: ${got.body.length} bytes sent for ${sent.length}`);
        if (Number(head.headers['content-length']) !== got.body.length || head.body.length !== 0 ||
            head.headers['content-encoding'] !== coding) wrong.push(`${said}: HEAD does not say what GET sends`);
        if ((got.headers.vary === 'Accept-Encoding') === name.endsWith('.png')) wrong.push(`${said}: Vary is ${got.headers.vary}`);
        if (got.headers['cache-control'] !== 'no-cache') wrong.push(`${said}: Cache-Control is ${got.headers['cache-control']}`);
      }
      assert(wrong.length === 0, wrong.join('; '));
    });
  } finally {
    server.close();
  }
  await check('the server refuses a folder that is missing or a file', async () => {
    for (const bad of [path.join(work, 'missing'), path.join(dir, 'index.html')]) {
      const run = spawnSync(process.execPath, [path.join(__dirname, '../../web/serve.js'), bad], { encoding: 'utf8', timeout: 10000 });
      assert(run.status === 1 && /not a folder|no such folder/.test(run.stderr) && run.stdout === '',
        `serve.js ${bad}: status ${run.status}, says ${JSON.stringify(run.stdout + run.stderr)}`);
    }
  });
}

async function main() {
  await serverChecks();
  const server = await serve(pageDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    // Alone in a folder outside the build: it needs nothing beside it.
    const alone = path.join(work, 'alone', 'kimallusmylly.html');
    fs.mkdirSync(path.dirname(alone));
    fs.copyFileSync(oneFile, alone);
    const fileUrl = pathToFileURL(alone).href;
    for (const [name, launch] of [['chromium', launchChromium], ['firefox', launchFirefox]]) {
      tally.browser = `${name}: `;
      const browser = await launch();
      try {
        await inBrowser(browser, url);
        await fromDisk(browser, fileUrl);
        if (name === 'chromium') await asAnApp(browser);
      } finally {
        await browser.close();
      }
    }
    tally.browser = 'webkit: ';
    await inWebKit(url, fileUrl);
    tally.browser = 'lighthouse: ';
    for (const [formFactor, as] of [['mobile', 'a phone'], ['desktop', 'a desktop']]) {
      await check(`as ${as}: accessibility, best practices, SEO 100; no layout shift, deprecated API or ` +
        'unused loader; back/forward cache; compressed, minified', async () => {
        const short = shortOf(await audit(url, formFactor));
        assert(short.length === 0, short.join('; '));
      });
    }
  } finally {
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  tally.browser = '';
  console.log(`${tally.passed} passed, ${tally.failed} failed`);
  process.exit(tally.failed === 0 ? 0 : 1);
}

main().catch((err) => {
  console.log(`FAIL: ${err.stack || err}`);
  process.exit(1);
});
