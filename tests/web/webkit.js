// The page in WebKit, the engine of Safari and of every browser on iPhones
// and iPads: Debian's WebKitGTK, its MiniBrowser driven through its
// WebDriver (WebKitWebDriver) on the X display the test runs on, the page
// served and as one file from disk. At device pixel ratio 1 in a window
// that holds the canvas at scale 2 and in one that holds it at scale 1, and
// at ratio 2 (GDK_SCALE=2): the renderer's frames, the pointer's blob on the
// pixel drawn under the pointer, Escape's report line and the screen's
// device pixels.
//
// WebKitGTK's driver sends a touch as a mouse (pointer type "mouse", no
// touch events), and the page offers its end control only where a pointer
// is a finger, so neither a finger nor the end control is tested here: the
// phone emulation in Chromium does. It cannot run a script before the page
// loads either, so the page's console is read from once the program runs,
// which the report line comes after.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');
const { Builder, Key, Origin } = require('selenium-webdriver');
const {
  tally, assert, sleep, expectedFrame, expectFrame, frameCount, framesPass, canvasGeometry, pointIn,
  pixelUnder, screenDiffers, reportAgrees,
} = require('./checks.js');

// The MiniBrowser of the newest WebKitGTK API there is, or null.
function miniBrowser() {
  const found = [];
  for (const arch of fs.existsSync('/usr/lib') ? fs.readdirSync('/usr/lib') : []) {
    const dir = path.join('/usr/lib', arch);
    if (!fs.statSync(dir, { throwIfNoEntry: false })?.isDirectory()) continue;
    for (const api of fs.readdirSync(dir).filter((name) => /^webkit2?gtk-[\d.]+$/.test(name))) {
      const program = path.join(dir, api, 'MiniBrowser');
      if (fs.existsSync(program)) found.push([Number(api.replace(/^\D+/, '')), program]);
    }
  }
  return found.sort((a, b) => b[0] - a[0])[0]?.[1] ?? null;
}

// What is missing for WebKit here, in words, or null.
function webkitMissing() {
  const driver = (process.env.PATH || '').split(':').some((dir) => fs.existsSync(path.join(dir, 'WebKitWebDriver')));
  if (!driver) return 'no WebKitWebDriver (Debian\'s webkitgtk-webdriver, up to Debian 12 webkit2gtk-driver)';
  if (!miniBrowser()) return 'no MiniBrowser beside WebKitGTK';
  if (!process.env.DISPLAY) return 'no X display (DISPLAY) to show it on';
  return null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    }).on('error', reject);
  });
}

// A MiniBrowser session, its screen at `ratio` device pixels a CSS pixel.
// The driver ends with the session.
async function launchWebKit(ratio) {
  const port = await freePort();
  const env = { ...process.env, GDK_SCALE: String(ratio) };
  // In a process group of its own, with the MiniBrowser it starts, which
  // outlives the driver when its session has gone wrong.
  const server = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore', detached: true });
  const stop = () => {
    try {
      process.kill(-server.pid, 'SIGTERM');
    } catch {
      // already gone
    }
  };
  let driver;
  try {
    for (let tries = 0; ; tries++) {
      const up = await new Promise((resolve) => {
        const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); }).on('error', () => resolve(false));
      });
      if (up) break;
      assert(tries < 100 && server.exitCode === null, 'WebKitWebDriver did not start within 10 s');
      await sleep(100);
    }
    driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
    }).build();
  } catch (err) {
    stop();
    throw err;
  }
  return {
    driver,
    // What checks.js asks of a page.
    page: {
      evaluate: (fn, ...args) => driver.executeScript(fn, ...args),
      screenshot: () => driver.takeScreenshot(),
    },
    // A session that stopped answering may not answer its end either.
    close: async () => {
      await Promise.race([driver.quit().catch(() => {}), sleep(10000)]);
      stop();
    },
  };
}

// Until fn, run in the page with args, gives something true.
async function waitFor(page, what, seconds, fn, ...args) {
  const deadline = Date.now() + seconds * 1000;
  while (!(await page.evaluate(fn, ...args))) {
    if (Date.now() > deadline) {
      const says = await page.evaluate(() => document.body.innerText);
      throw new Error(`not ${what} within ${seconds} s; the page says ${JSON.stringify(says)}`);
    }
    await sleep(50);
  }
}

// Loads `url` in a window whose page is `width` x `height` CSS pixels, once
// the program runs; from then on the page's console and errors are noted.
async function openIn(webkit, url, width, height) {
  const { driver, page } = webkit;
  // The window's size is set with its toolbar, which the page does not get.
  await driver.manage().window().setRect({ width, height });
  await driver.get(url);
  const [innerWidth, innerHeight] = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
  await driver.manage().window().setRect({ width: 2 * width - innerWidth, height: 2 * height - innerHeight });
  await waitFor(page, 'started', 60, () => typeof programStarted !== 'undefined' && programStarted &&
    Module._kimallusFrameCount() > 0);
  await waitFor(page, `${width}x${height}`, 10, (w, h) => document.documentElement.clientWidth === w &&
    document.documentElement.clientHeight === h, width, height);
  await page.evaluate(() => {
    window.noted = { logs: [], problems: [] };
    for (const kind of ['log', 'warn', 'error']) {
      const write = console[kind].bind(console);
      console[kind] = (...args) => {
        window.noted[kind === 'log' ? 'logs' : 'problems'].push(args.join(' '));
        write(...args);
      };
    }
    window.addEventListener('error', (e) => window.noted.problems.push(e.message));
  });
}

const noted = (page, what) => page.evaluate((w) => window.noted[w], what);

// Moves the pointer to whole CSS pixels, as the driver does, just inside
// the corner of demo pixel `pixel`; where the blob must go.
async function pointAt(webkit, pixel) {
  const geometry = await canvasGeometry(webkit.page);
  const point = pointIn(geometry, pixel, 0.25).map(Math.ceil);
  await webkit.driver.actions().move({ x: point[0], y: point[1], origin: Origin.VIEWPORT }).perform();
  return { geometry, under: pixelUnder(geometry, point) };
}

async function pressEscape(webkit) {
  await webkit.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(webkit.page, 'ended', 30, () => document.getElementById('output').textContent.includes('Aika:'));
  return frameCount(webkit.page);
}

// One run: its frames, the pointer's blob, Escape's report line and what
// the screen shows, in a window of `width` x `height` that holds the canvas
// at `scale` device pixels a demo pixel.
async function runIn(webkit, check, url, [width, height, scale], where, { looks = false } = {}) {
  const { page } = webkit;
  const named = `${where}, ${width}x${height} at ratio ${await page.evaluate(() => window.devicePixelRatio)}, scale ${scale}`;
  await openIn(webkit, url, width, height);
  if (looks) {
    await check(`${named}: the canvas is the renderer's frame, at two moments, with no pointer`, async () => {
      const first = await expectFrame(page, null, 'first look');
      await framesPass(page, 400); // past a whole orbit
      assert(await expectFrame(page, null, 'second look') > first, 'the frame count did not advance');
    });
  }
  let at;
  await check(`${named}: the pointer's blob is on the pixel drawn under the pointer`, async () => {
    at = await pointAt(webkit, [123, 77]);
    assert(at.geometry.scale === scale, `the canvas is at scale ${at.geometry.scale}`);
    await framesPass(page, 50);
    await expectFrame(page, at.under, `pointer over pixel (${at.under})`);
  });
  await check(`${named}: Escape ends the run with the report line, and the screen shows the frame`, async () => {
    const shown = await pressEscape(webkit);
    assert(await reportAgrees(page, () => noted(page, 'logs')) === shown, 'frames came after Escape');
    const differ = await screenDiffers(page, at.geometry, expectedFrame(shown - 1, at.under));
    assert(differ === 0, `${differ} device pixels of the canvas differ from the frame scaled by ${at.geometry.scale}`);
    const problems = await noted(page, 'problems');
    assert(problems.length === 0, problems.join('; '));
  });
}

// WebKitGTK 2.50 on an X server with no graphics card is not steady: now
// and then its page process ends on an assertion of its own (the kernel
// logs an invalid opcode in libwebkit2gtk), more often under load, and
// what is read from it then is wrong or never comes; through shared memory
// in place of DMA-BUF it does not crash, but never answers a screenshot. The
// page's frames are the same at every run, so a fault of the page's fails
// every try: each run is tried up to three times, each in a MiniBrowser of
// its own and within two minutes, and fails only if every try does. What
// an earlier try said is printed as a retry.
const tries = 3;
const tryDeadline = 120;

async function runTried(ratio, ...run) {
  const where = run[2];
  for (let attempt = 1; ; attempt++) {
    const said = [];
    const check = async (name, body) => {
      try {
        await body();
        said.push({ name });
      } catch (err) {
        said.push({ name, why: err.message || String(err) });
      }
    };
    // A session still starting at the deadline is ended once it has.
    const launched = launchWebKit(ratio);
    let timer;
    try {
      await Promise.race([
        launched.then((webkit) => runIn(webkit, check, ...run)),
        new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Error(`WebKit did not answer within ${tryDeadline} s`)), tryDeadline * 1000);
        }),
      ]);
    } catch (err) {
      said.push({ name: `${where} at ratio ${ratio}: the session`, why: err.message || String(err) });
    } finally {
      clearTimeout(timer);
      const ending = launched.then((webkit) => webkit.close(), () => {});
      await Promise.race([ending, sleep(15000)]);
    }
    const failed = said.filter((s) => s.why !== undefined);
    if (failed.length > 0 && attempt < tries) {
      for (const { name, why } of failed) console.log(`retry after try ${attempt}: ${tally.browser}${name}: ${why}`);
      continue;
    }
    for (const { name, why } of said) {
      if (why === undefined) {
        tally.passed++;
        console.log(`ok: ${tally.browser}${name}${attempt > 1 ? ` (try ${attempt})` : ''}`);
      } else {
        tally.failed++;
        console.log(`FAIL: ${tally.browser}${name}: ${why}`);
      }
    }
    return;
  }
}

// The page served (url) and from disk (fileUrl).
async function inWebKit(url, fileUrl) {
  const missing = webkitMissing();
  if (missing) {
    console.log(`skipped: webkit: ${missing}`);
    return;
  }
  // 700x501 puts the canvas's top between device pixels under the page's
  // own layout.
  await runTried(1, url, [1000, 800, 2], 'served', { looks: true });
  await runTried(1, url, [700, 501, 1], 'served');
  await runTried(1, fileUrl, [1000, 800, 2], 'from disk', { looks: true });
  await runTried(2, url, [640, 560, 3], 'served');
  await runTried(2, fileUrl, [500, 400, 2], 'from disk');
}

module.exports = { inWebKit };
