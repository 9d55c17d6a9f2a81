// The web page's figures, all from one run (scripts/web bench; the results go to bench/README.md):
// the first frame after the page loads, the speed-4 rate against the terminal build's on the same
// program, how soon Esc stops a speed-4 run, and the size of what the page loads. ORV_BROWSER picks
// the engine (chromium unless told, firefox, webkit), as for the tests.
//
// ORV_NATIVE names the terminal build of the simulator (scripts/web bench builds it); it runs in a
// tmux server of its own, 80 x 25, as a user would run it.
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {engine, findTur, launchBrowser, repoRoot, serve, SimPage, sleep} from './harness.mjs';
import {WebDriverPage, WebDriverSession} from './webdriver.mjs';

const kLoads = 5;
const kRateRounds = 3;
const kEscRounds = 20;
// The program of the rate: it writes seven zeros and counts them up to 9999999 in decimal.
const kProgram = path.join(repoRoot, 'tests/web/bench/count8.txt');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvelta-web-bench-'));
const tur = findTur();
const program = path.join(scratch, 'count8.tur');
execFileSync(tur, ['asm', kProgram, '-o', program]);
const steps = Number(/(\d+) steps/.exec(execFileSync(tur, ['run', program]).toString())[1]);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

// ---- The browser.

// A page of its own: in a browser context of its own, or in WebKit a MiniBrowser of its own.
async function newPage(browser) {
  if (engine === 'webkit') {
    const session = await WebDriverSession.start();
    return {context: session, page: new WebDriverPage(session)};
  }
  const context = await browser.createBrowserContext();
  return {context, page: await context.newPage()};
}

async function openSim(browser, url) {
  const {context, page} = await newPage(browser);
  return {context, sim: await SimPage.open(page, url)};
}

async function firstFrames(browser, url) {
  const times = [];
  for (let i = 0; i < kLoads; ++i) {
    const {context, page} = await newPage(browser);
    await page.setViewport({width: 1280, height: 800});
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('orvelta-first-frame').length);
    times.push(await page.evaluate(() =>
      performance.getEntriesByName('orvelta-first-frame')[0].startTime));
    await context.close();
  }
  return times;
}

// The first frame over a slow connection (about a good 3G line: 1.6 Mbit/s down, 150 ms there and
// back), the cache off: what a student on a phone waits for. The page asks for the wasm as soon as
// its head is read (a preload), beside the script that starts it.
const kSlowLine = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                   uploadThroughput: 0.75e6 / 8};

async function throttledFirstFrames(browser, url) {
  const times = [];
  for (let i = 0; i < kLoads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    await cdp.send('Network.emulateNetworkConditions', kSlowLine);
    await page.goto(url, {timeout: 120000});
    await page.waitForFunction(() => performance.getEntriesByName('orvelta-first-frame').length,
                               {timeout: 120000});
    times.push(await page.evaluate(() =>
      performance.getEntriesByName('orvelta-first-frame')[0].startTime));
    await context.close();
  }
  return times;
}

// From a key's event to the frame that shows what it did: Right on the menu bar, the highlight
// moving to the next label.
async function keyToPaint(browser, url) {
  const context = await browser.createBrowserContext();
  const sim = await SimPage.open(context, url);
  const times = [];
  for (let i = 0; i < kEscRounds; ++i) {
    await sleep(50 + 13 * i % 70);
    await sim.page.evaluate(() => {
      window.keyAt = 0;
      window.keySeen = 0;
      window.addEventListener('keydown', (e) => { window.keyAt = e.timeStamp; },
                              {capture: true, once: true});
      const row = document.querySelectorAll('#screen .row')[1];
      const observer = new MutationObserver(() => {
        observer.disconnect();
        requestAnimationFrame(() => { window.keySeen = performance.now(); });
      });
      observer.observe(row, {subtree: true, attributes: true, characterData: true});
    });
    await sim.press('ArrowRight');
    await sim.page.waitForFunction(() => window.keySeen > 0);
    times.push(await sim.page.evaluate(() => window.keySeen - window.keyAt));
  }
  await context.close();
  return times;
}

async function loadedBytes(browser, url) {
  const {context, page} = await newPage(browser);
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('orvelta-first-frame').length);
  const sizes = await page.evaluate(() => [
    ...performance.getEntriesByType('navigation'),
    ...performance.getEntriesByType('resource'),
  ].map((e) => [e.name.split('/').pop() || 'index.html', e.decodedBodySize]));
  await context.close();
  return sizes;
}

// The program loaded from an upload, at speed 4.
async function prepareRun(sim, file, name) {
  await (await sim.page.$('#upload-file')).uploadFile(file);
  await sim.page.waitForFunction(() => document.getElementById('status').textContent !== '');
  await sim.press('a', 'c');
  await sim.answerName(name);
  await sim.waitGone(4, '│Cargar    │');
  await sim.press('o', 'v', '4', 'Escape');
  await sim.waitGone(4, 'Velocidad');
}

async function browserRates(browser, url) {
  const {context, sim} = await openSim(browser, url);
  await prepareRun(sim, program, 'count8');
  const seconds = [];
  for (let i = 0; i < kRateRounds; ++i) {
    await sim.page.evaluate(() => {
      window.runStart = 0;
      window.addEventListener('keydown', (e) => { window.runStart ||= e.timeStamp; },
                              {capture: true, once: true});
    });
    await sim.press('c');
    await sim.waitRow(14, 'HALT,', 600000);
    const end = await sim.page.evaluate(() => performance.now());
    seconds.push((end - (await sim.page.evaluate(() => window.runStart))) / 1000);
    await sim.press('Enter');
    await sim.waitGone(14, 'HALT,');
  }
  await context.close();
  return seconds;
}

// From the Esc key's event to the frame that shows the run has ended (the marker gone from the
// listing), each Esc at another moment of the run; and from the moment the bench sent the key, by
// the wall clock, which holds the driver's own delay too but no engine's idea of an event's time
// (Firefox stamps a key from a driver when it is dispatched, after it waited for the page's turn).
async function escLatencies(browser, url) {
  const loop = path.join(scratch, 'loop.txt');
  fs.writeFileSync(loop, 'again: goto again\n');
  execFileSync(tur, ['asm', loop, '-o', path.join(scratch, 'loop.tur')]);
  const {context, sim} = await openSim(browser, url);
  await prepareRun(sim, path.join(scratch, 'loop.tur'), 'loop');
  const times = [];
  const sentTimes = [];
  for (let i = 0; i < kEscRounds; ++i) {
    await sim.press('c');
    await sim.waitRow(4, '►');
    await sleep(100 + 37 * i % 300);
    await sim.page.evaluate(() => {
      window.escAt = 0;
      window.escSeen = 0;
      // The event's own time: when the key reached the page, before it waited for a turn.
      window.addEventListener('keydown', (e) => { window.escAt = e.timeStamp; },
                              {capture: true, once: true});
      const row = document.querySelectorAll('#screen .row')[3];
      const observer = new MutationObserver(() => {
        if (row.textContent.includes('►')) return;
        observer.disconnect();
        requestAnimationFrame(() => { window.escSeen = performance.now(); });
      });
      observer.observe(row, {subtree: true, characterData: true, childList: true});
    });
    const sent = Date.now();
    await sim.press('Escape');
    await sim.page.waitForFunction(() => window.escSeen > 0);
    const [event, seen] = await sim.page.evaluate(() => [window.escSeen - window.escAt,
                                                         performance.timeOrigin + window.escSeen]);
    times.push(event);
    sentTimes.push(seen - sent);
  }
  await context.close();
  return {times, sentTimes};
}

// ---- The terminal build, in tmux.

function tmux(...args) {
  return spawnSync('tmux', ['-L', 'orvelta-web-bench', ...args], {encoding: 'utf8'});
}

async function nativeRates() {
  const native = process.env.ORV_NATIVE || path.join(repoRoot, 'build-release/orvelta');
  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  fs.copyFileSync(program, path.join(dir, 'count8.tur'));
  tmux('-f', '/dev/null', 'new-session', '-d', '-x', '80', '-y', '25', '-c', dir, native);
  tmux('set', '-s', 'escape-time', '0');
  const screen = () => tmux('capture-pane', '-p').stdout;
  const waitFor = async (text) => {
    for (let i = 0; i < 200000 && !screen().includes(text); ++i) await sleep(2);
  };
  const keys = async (...k) => {
    for (const key of k) {
      tmux('send-keys', key);
      await sleep(100);
    }
  };
  try {
    await waitFor('Archivo');
    await keys('a', 'c');
    await waitFor('File Name');
    await keys('Home', 'C-q', 'y', 'count8', 'Enter', 'o', 'v', '4', 'Escape');
    const seconds = [];
    for (let i = 0; i < kRateRounds; ++i) {
      const start = process.hrtime.bigint();
      tmux('send-keys', 'c');
      await waitFor('HALT,');
      seconds.push(Number(process.hrtime.bigint() - start) / 1e9);
      await keys('Enter');
    }
    return seconds;
  } finally {
    tmux('kill-server');
  }
}

// ---- The run.

const server = await serve();
const browser = await launchBrowser();
try {
  // ORV_WEB_BENCH=rate measures the rates alone, for a quick look; =page the page's own figures
  // (loading, size, keys), without the runs.
  const rateOnly = process.env.ORV_WEB_BENCH === 'rate';
  const pageOnly = process.env.ORV_WEB_BENCH === 'page';
  const spread = (xs) => `${median(xs).toFixed(1)} ms median, ${Math.min(...xs).toFixed(1)} ` +
                         `to ${Math.max(...xs).toFixed(1)} ms over ${xs.length}`;
  if (pageOnly) {
    const frames = await firstFrames(browser, server.url);
    const slow = await throttledFirstFrames(browser, server.url);
    const keys = await keyToPaint(browser, server.url);
    const sizes = await loadedBytes(browser, server.url);
    const total = sizes.reduce((a, [, b]) => a + b, 0);
    const line = (label, text) => console.log(`  ${label.padEnd(34)} ${text}`);
    console.log(`Page (${os.cpus().length} cores, ${os.cpus()[0].model.trim()})`);
    line('first frame after load', spread(frames));
    line('first frame, slow 3G, no cache', spread(slow));
    line('key to the frame that shows it', `${spread(keys)}   goal <= 50  ` +
         `${Math.max(...keys) <= 50 ? 'meets' : 'misses'}`);
    line('what the page loads', `${(total / 1024).toFixed(0)} KiB (${sizes.map(([n, b]) =>
         `${n} ${(b / 1024).toFixed(1)}`).join(', ')})   goal <= 1 MB  ` +
         `${total <= 1e6 ? 'meets' : 'misses'}`);
  } else {
    await runFigures(rateOnly);
  }
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(scratch, {recursive: true, force: true});
}

// The rates against the terminal build, the Esc, the first frame and the size.
async function runFigures(rateOnly) {
  const frames = rateOnly ? [0] : await firstFrames(browser, server.url);
  const sizes = rateOnly ? [] : await loadedBytes(browser, server.url);
  const webSeconds = await browserRates(browser, server.url);
  const {times: escs, sentTimes: escsSent} = rateOnly ? {times: [0], sentTimes: [0]} :
    await escLatencies(browser, server.url);
  const nativeSeconds = await nativeRates();

  const web = steps / Math.min(...webSeconds) / 1e6;
  const native = steps / Math.min(...nativeSeconds) / 1e6;
  const total = sizes.reduce((a, [, b]) => a + b, 0);
  const line = (label, text) => console.log(`  ${label.padEnd(34)} ${text}`);
  console.log(`Summary, ${engine} (${os.cpus().length} cores, ${os.cpus()[0].model.trim()})`);
  line('first frame after load', `${median(frames).toFixed(0)} ms median, ` +
       `${Math.min(...frames).toFixed(0)}..${Math.max(...frames).toFixed(0)} ms over ${kLoads}`);
  const spread = (seconds) => `${(steps / Math.max(...seconds) / 1e6).toFixed(1)}..` +
                              `${(steps / Math.min(...seconds) / 1e6).toFixed(1)}`;
  line('speed 4, terminal build (tmux)', `${native.toFixed(1)} M steps/s  ` +
       `(${steps} steps in ${Math.min(...nativeSeconds).toFixed(2)} s, best of ${kRateRounds}; ` +
       `all ${spread(nativeSeconds)})`);
  line(`speed 4, web page in ${engine}`, `${web.toFixed(1)} M steps/s  ` +
       `(${Math.min(...webSeconds).toFixed(2)} s, best of ${kRateRounds}; ` +
       `all ${spread(webSeconds)})`);
  line('web / terminal', `${(web / native).toFixed(3)}   goal >= 0.5  ` +
       `${web / native >= 0.5 ? 'meets' : 'misses'}`);
  line('Esc to the frame that shows it', `${mean(escs).toFixed(1)} ms mean, ` +
       `${Math.min(...escs).toFixed(1)}..${Math.max(...escs).toFixed(1)} ms over ${kEscRounds}` +
       `   goal <= 50  ` +
       `${Math.max(...escs) <= 50 ? 'meets' : 'misses'}`);
  line('Esc sent by the bench, to its frame', `${mean(escsSent).toFixed(1)} ms mean, ` +
       `${Math.min(...escsSent).toFixed(1)}..${Math.max(...escsSent).toFixed(1)} ms over ` +
       `${kEscRounds}`);
  line('what the page loads', `${(total / 1024).toFixed(0)} KiB (${sizes.map(([n, b]) =>
       `${n} ${(b / 1024).toFixed(1)}`).join(', ')})   goal <= 1 MB  ` +
       `${total <= 1e6 ? 'meets' : 'misses'}`);
} finally {
  await browser?.close();
  await server.close();
  fs.rmSync(scratch, {recursive: true, force: true});
}
