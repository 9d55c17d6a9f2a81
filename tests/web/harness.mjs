// What the browser tests share: a static server for the built page on 127.0.0.1, Debian's chromium
// started headless through puppeteer-core, and a page whose 80 x 25 screen is read back from its
// cells.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
// The built page: ORV_WEB_SITE, or what scripts/web builds.
export const siteDir = process.env.ORV_WEB_SITE || path.join(repoRoot, 'build-web/site');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
};

// Serves `root` as it stands, nothing above it.
export async function serve(root = siteDir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const rel = decodeURIComponent(url.pathname).replace(/\/$/, '/index.html');
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                          'Cache-Control': 'no-store'});
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  return {url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r))};
}

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {
      // not here
    }
  }
  return null;
}

// ORV_CHROMIUM, or the first of Debian's and others' names on PATH.
export function findChromium() {
  if (process.env.ORV_CHROMIUM) return process.env.ORV_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome-stable', 'google-chrome']) {
    const found = onPath(name);
    if (found) return found;
  }
  throw new Error('chromium not found: install Debian\'s chromium or set ORV_CHROMIUM');
}

// A headless browser with a profile of its own, thrown away when it closes.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orvelta-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args,
                                          protocolTimeout: 60000});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// The command-line tool that assembles programs: ORV_TUR, or where the builds put it.
export function findTur() {
  if (process.env.ORV_TUR) return process.env.ORV_TUR;
  for (const dir of ['build-web-tools', 'build', 'build-tur', 'build-release']) {
    const file = path.join(repoRoot, dir, 'tools/tur');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('tur not found: build it (scripts/web test does) or set ORV_TUR');
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What every file of browser tests sets up: the page served and a browser, there before its tests
// and gone after them, and a scratch folder of its own.
export function useBrowser(name) {
  let server;
  let browser;
  let scratch;
  before(async () => {
    server = await serve();
    browser = await launchBrowser();
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), `orvelta-web-${name}-`));
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    if (scratch) fs.rmSync(scratch, {recursive: true, force: true});
  });
  return {
    scratch: () => scratch,
    // A page of its own in a browser context of its own: nothing kept from another test. With
    // `fragment`, the page's address carries it (a link).
    async openSim(options = {}) {
      const context = await browser.createBrowserContext();
      const url = server.url + (options.fragment ? '#' + options.fragment : '');
      const sim = await SimPage.open(context, url, options);
      sim.context = context;
      return sim;
    },
    // A second page of the simulator beside `sim`, in its browser context (another tab of the
    // same site, sharing its store).
    async openBeside(sim) {
      const other = await SimPage.open(sim.context, server.url);
      other.context = sim.context;
      return other;
    },
    // A program file as tur makes it from its text form.
    assemble(program, text) {
      const source = path.join(scratch, program + '.txt');
      fs.writeFileSync(source, text);
      const out = path.join(scratch, program + '.tur');
      execFileSync(findTur(), ['asm', source, '-o', out]);
      return out;
    },
  };
}

// One page of the simulator, read back through its cells.
export class SimPage {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
    // The page asks before it is closed or reloaded with unsaved changes; a test leaves it unless
    // it sets stayOnUnload, and unloadQuestions counts the questions.
    this.stayOnUnload = false;
    this.unloadQuestions = 0;
    page.on('dialog', async (dialog) => {
      if (dialog.type() !== 'beforeunload') return;
      ++this.unloadQuestions;
      await (this.stayOnUnload ? dialog.dismiss() : dialog.accept());
    });
  }

  static async open(browser, url, {beforeLoad} = {}) {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 800});
    const sim = new SimPage(page);
    if (beforeLoad) await beforeLoad(page);
    await page.goto(url);
    await sim.waitRow(1, /\S/);
    return sim;
  }

  // Row y (1-25) as shown, trailing blanks and all.
  row(y) {
    return this.page.evaluate((y) => {
      const row = document.querySelectorAll('#screen .row')[y - 1];
      return row ? row.textContent : '';
    }, y);
  }

  rows() {
    return this.page.evaluate(() =>
      [...document.querySelectorAll('#screen .row')].map((r) => r.textContent));
  }

  // The attribute byte of cell (x, y), from its classes.
  attr(x, y) {
    return this.page.evaluate((x, y) => {
      const cell = document.querySelectorAll('#screen .row')[y - 1].children[x - 1];
      const fg = Number(/\bf(\d+)\b/.exec(cell.className)[1]);
      const bg = Number(/\bb(\d+)\b/.exec(cell.className)[1]);
      return fg | (bg << 4) | (cell.classList.contains('blink') ? 0x80 : 0);
    }, x, y);
  }

  // Waits until row y matches (a string: contains it); the rows on a timeout.
  async waitRow(y, match, timeout = 5000) {
    const pattern = typeof match === 'string' ? null : match.source;
    const flags = typeof match === 'string' ? '' : match.flags;
    const text = typeof match === 'string' ? match : null;
    try {
      await this.page.waitForFunction((y, text, pattern, flags) => {
        const row = document.querySelectorAll('#screen .row')[y - 1];
        if (!row) return false;
        const t = row.textContent;
        return text !== null ? t.includes(text) : new RegExp(pattern, flags).test(t);
      }, {timeout, polling: 'raf'}, y, text, pattern, flags);
    } catch (e) {
      const rows = await this.rows();
      throw new Error(`row ${y} never matched ${match}:\n${rows.join('\n')}\n${e.message}`);
    }
  }

  async waitGone(y, text, timeout = 5000) {
    await this.page.waitForFunction((y, text) => {
      const row = document.querySelectorAll('#screen .row')[y - 1];
      return row && !row.textContent.includes(text);
    }, {timeout, polling: 'raf'}, y, text);
  }

  // Keys by puppeteer's names ('Enter', 'ArrowDown', 'Shift+Tab', ...), one after another.
  async press(...keys) {
    for (const key of keys) {
      const parts = key.split('+');
      const main = parts.pop();
      for (const m of parts) await this.page.keyboard.down(m);
      await this.page.keyboard.press(main);
      for (const m of parts.reverse()) await this.page.keyboard.up(m);
    }
  }

  // A key as a keyboard of another layout sends it: its name, the physical key and its text, for
  // the letters puppeteer's own US layout lacks.
  async pressNamed(key, code, text = key) {
    const cdp = this.cdp || (this.cdp = await this.page.createCDPSession());
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key, code, text, unmodifiedText: text});
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key, code});
  }

  // The middle of cell (x, y), in the page's pixels.
  async cellCentre(x, y) {
    return this.page.evaluate((x, y) => {
      const r = document.querySelectorAll('#screen .row')[y - 1].children[x - 1]
                    .getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    }, x, y);
  }

  // A click on cell (x, y) of the screen.
  async click(x, y) {
    const at = await this.cellCentre(x, y);
    await this.page.mouse.click(at.x, at.y);
  }

  // The wheel turned over cell (x, y): deltaY pixels, positive towards the user.
  async wheel(x, y, deltaY) {
    const at = await this.cellCentre(x, y);
    await this.page.mouse.move(at.x, at.y);
    await this.page.mouse.wheel({deltaY});
  }

  async type(text) {
    for (const ch of text) await this.page.keyboard.press(ch === ' ' ? 'Space' : ch, {text: ch});
  }

  // write 1, right, halt: typed in the editor, which has ended when this returns: the listing
  // shows no cursor marker.
  async typeProgram() {
    await this.press('e');
    await this.waitRow(4, /^║ {4}1 /);
    await this.type('w1');
    await this.press('ArrowDown');
    await this.type('r');
    await this.press('ArrowDown');
    await this.type('h');
    await this.waitRow(6, '║→   3 halt');
    await this.press('Escape');
    await this.waitRow(6, '║    3 halt');
  }

  // The file-name prompt holds a name already: it goes, and `name` comes in its place.
  async answerName(name) {
    await this.waitRow(14, 'File Name :');
    await this.press('Home', 'Control+q', 'y');
    await this.type(name);
    await this.press('Enter');
  }

  async screenshot(file) {
    await this.page.screenshot({path: file});
  }
}
