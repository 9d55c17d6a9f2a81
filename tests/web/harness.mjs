// What the browser tests share: a static server for the built page on 127.0.0.1, a browser
// (Debian's chromium or firefox-esr started headless through puppeteer-core, or WebKitGTK over
// WebDriver), and a page whose 80 x 25 screen is read back from its cells.
//
// ORV_BROWSER picks the engine: chromium (unless told), firefox or webkit.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

import {keyValue, WebDriverPage, WebDriverSession} from './webdriver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
// The built page: ORV_WEB_SITE, or what scripts/web builds.
export const siteDir = process.env.ORV_WEB_SITE || path.join(repoRoot, 'build-web/site');

export const engine = process.env.ORV_BROWSER || 'chromium';
if (!['chromium', 'firefox', 'webkit'].includes(engine)) {
  throw new Error(`ORV_BROWSER is chromium, firefox or webkit, not ${engine}`);
}

// The options of a test that the engines in `engines` cannot run, with the reason, which the
// runner prints with the skip.
export function unlessIn(engines, reason) {
  return engines.includes(engine) ? {skip: `${engine}: ${reason}`} : {};
}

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

// ORV_FIREFOX, or Debian's firefox-esr or another firefox on PATH.
export function findFirefox() {
  if (process.env.ORV_FIREFOX) return process.env.ORV_FIREFOX;
  for (const name of ['firefox-esr', 'firefox']) {
    const found = onPath(name);
    if (found) return found;
  }
  throw new Error('firefox not found: install Debian\'s firefox-esr or set ORV_FIREFOX');
}

// A headless browser with a profile of its own, thrown away when it closes. WebKit has none of
// its own here: each page is a MiniBrowser over WebDriver (openSim).
export async function launchBrowser() {
  if (engine === 'firefox') return launchFirefox();
  if (engine === 'webkit') return null;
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

// Firefox over WebDriver BiDi. Downloads go without a question into a folder of the browser's
// own, which the tests find as browser.downloadDir.
async function launchFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orvelta-firefox-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'orvelta-firefox-downloads-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: findFirefox(), headless: true, userDataDir: profile,
    protocolTimeout: 60000,
    extraPrefsFirefox: {
      'browser.download.dir': downloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      'browser.shell.checkDefaultBrowser': false,
    },
  });
  const close = browser.close.bind(browser);
  browser.downloadDir = downloads;
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(downloads, {recursive: true, force: true});
  };
  return browser;
}

// The command-line tool that assembles programs: ORV_TUR, or where the builds put it.
export function findTur() {
  if (process.env.ORV_TUR) return process.env.ORV_TUR;
  for (const dir of ['build-tur', 'build', 'build-release']) {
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
    browser: () => browser,
    // A page of its own in a browser context of its own: nothing kept from another test. In
    // WebKit, a MiniBrowser of its own. With `fragment`, the page's address carries it (a link).
    async openSim(options = {}) {
      const url = server.url + (options.fragment ? '#' + options.fragment : '');
      if (engine === 'webkit') {
        const session = await WebDriverSession.start();
        try {
          const sim = await SimPage.open(new WebDriverPage(session), url, options);
          sim.context = session;
          return sim;
        } catch (e) {
          await session.close();
          throw e;
        }
      }
      const context = await browser.createBrowserContext();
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
    this.webdriver = page instanceof WebDriverPage;
    // The page asks before it is closed or reloaded with unsaved changes; a test leaves it unless
    // it sets stayOnUnload, and unloadQuestions counts the questions.
    this.stayOnUnload = false;
    this.unloadQuestions = 0;
    if (this.webdriver) return;
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('dialog', async (dialog) => {
      if (dialog.type() !== 'beforeunload') return;
      ++this.unloadQuestions;
      await (this.stayOnUnload ? dialog.dismiss() : dialog.accept());
    });
  }

  // `browser` is puppeteer's browser context, or a page already open (puppeteer's or a
  // WebDriverPage).
  static async open(browser, url, {beforeLoad, viewport = {width: 1280, height: 800}} = {}) {
    const page = typeof browser.newPage === 'function' ? await browser.newPage() : browser;
    await page.setViewport(viewport);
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
    if (this.webdriver) return this.pressOverWebDriver(keys);
    for (const key of keys) {
      const parts = key.split('+');
      const main = parts.pop();
      for (const m of parts) await this.page.keyboard.down(m);
      await this.page.keyboard.press(main);
      for (const m of parts.reverse()) await this.page.keyboard.up(m);
    }
  }

  async pressOverWebDriver(keys) {
    const actions = [];
    for (const key of keys) {
      const parts = key === '+' ? ['+'] : key.split('+').map(keyValue);
      for (const k of parts) actions.push({type: 'keyDown', value: k});
      for (const k of parts.reverse()) actions.push({type: 'keyUp', value: k});
    }
    await this.page.keyActions(actions);
  }

  // A key as a keyboard of another layout sends it: its name, the physical key and its text, for
  // the letters puppeteer's own US layout lacks. Only Chromium takes the physical key too.
  async pressNamed(key, code, text = key) {
    if (engine !== 'chromium') return this.type(key);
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
    if (this.webdriver) return this.pressOverWebDriver([...text]);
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

  // The file-name prompt holds a name already: it goes, and `name` comes in its place. Where the
  // browser keeps Ctrl+Q for itself (the page's help says so), as its users clear it: from the
  // end, with Backspace, as many as the 20 characters a name may have.
  async answerName(name) {
    await this.waitRow(14, 'File Name :');
    if (engine === 'chromium') {
      await this.press('Home', 'Control+q', 'y');
    } else {
      await this.press('End', ...Array(20).fill('Backspace'));
    }
    await this.type(name);
    await this.press('Enter');
  }

  async screenshot(file) {
    await this.page.screenshot({path: file});
  }

  // The window's page as a PNG, in base64.
  screenshotBase64() {
    if (this.webdriver) return this.page.screenshotBase64();
    return this.page.screenshot({encoding: 'base64'});
  }
}
