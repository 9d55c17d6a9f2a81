// A small client of the W3C WebDriver protocol, for the engine that puppeteer cannot drive:
// WebKitGTK, through Debian's WebKitWebDriver and the MiniBrowser it starts (under Xvfb, which
// scripts/web test-webkit provides). It gives the browser tests what they ask of puppeteer's page:
// scripts run in the page, keys pressed as a keyboard sends them, a screenshot.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

// WebKitGTK's own MiniBrowser, which Debian ships with the library.
const kMiniBrowsers = [
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/libexec/webkit2gtk-4.1/MiniBrowser',
];

export function findMiniBrowser() {
  if (process.env.ORV_MINIBROWSER) return process.env.ORV_MINIBROWSER;
  const found = kMiniBrowsers.find((file) => fs.existsSync(file));
  if (!found) throw new Error('no MiniBrowser: install Debian\'s webkit2gtk-driver');
  return found;
}

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// The WebDriver key values of the keys the tests press, by puppeteer's names.
const kKeyValues = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', Space: ' ', PageUp: '\uE00E', PageDown: '\uE00F',
  End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017',
};

export function keyValue(name) {
  if (kKeyValues[name]) return kKeyValues[name];
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key value for ${name}`);
}

// One WebKitWebDriver process and the MiniBrowser session it runs.
export class WebDriverSession {
  static async start() {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`],
                         {stdio: ['ignore', 'ignore', 'pipe']});
    let log = '';
    driver.stderr.on('data', (d) => { log += d; });
    const session = new WebDriverSession(`http://127.0.0.1:${port}`, driver, () => log);
    for (let i = 0; ; ++i) {
      try {
        await session.request('GET', '/status');
        break;
      } catch (e) {
        if (i >= 100) {
          driver.kill();
          throw new Error(`WebKitWebDriver did not answer: ${e.message}\n${log}`);
        }
        await new Promise((r) => setTimeout(r, 50));
      }
    }
    try {
      const {sessionId} = await session.request('POST', '/session', {capabilities: {alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {binary: findMiniBrowser(), args: ['--automation']},
      }}});
      session.id = sessionId;
    } catch (e) {
      driver.kill();
      throw e;
    }
    return session;
  }

  constructor(base, driver, log) {
    this.base = base;
    this.driver = driver;
    this.log = log;
    this.id = null;
  }

  async request(method, path, body) {
    const res = await fetch(this.base + path, {
      method,
      headers: body ? {'Content-Type': 'application/json'} : {},
      body: body ? JSON.stringify(body) : undefined,
      signal: AbortSignal.timeout(60000),
    });
    const json = await res.json();
    if (!res.ok) {
      throw new Error(`WebDriver ${method} ${path}: ${json.value?.message || res.status}`);
    }
    return json.value;
  }

  command(method, path, body) {
    return this.request(method, `/session/${this.id}${path}`, body);
  }

  async close() {
    try {
      if (this.id) await this.command('DELETE', '');
    } catch {
      // the browser is gone already
    }
    this.driver.kill();
  }
}

// What SimPage asks of its page, over WebDriver: as puppeteer's page does it, as far as the tests
// use it.
export class WebDriverPage {
  constructor(session) {
    this.session = session;
  }

  goto(url) {
    return this.session.command('POST', '/url', {url});
  }

  reload() {
    return this.session.command('POST', '/refresh', {});
  }

  async setViewport({width, height}) {
    // The window around the page: its chrome takes a little of it.
    await this.session.command('POST', '/window/rect', {width, height});
  }

  // fn runs in the page with the arguments, which go there and back as JSON.
  evaluate(fn, ...args) {
    const script = `return (${fn}).apply(null, arguments);`;
    return this.session.command('POST', '/execute/sync', {script, args});
  }

  $$eval(selector, fn, ...args) {
    const script = `return (${fn}).apply(null, ` +
                   '[[...document.querySelectorAll(arguments[0])], ...[...arguments].slice(1)]);';
    return this.session.command('POST', '/execute/sync', {script, args: [selector, ...args]});
  }

  $eval(selector, fn, ...args) {
    const script = `return (${fn}).apply(null, ` +
                   '[document.querySelector(arguments[0]), ...[...arguments].slice(1)]);';
    return this.session.command('POST', '/execute/sync', {script, args: [selector, ...args]});
  }

  // An element, as far as the tests use one: a file input given a file from the disk.
  async $(selector) {
    const found = await this.session.command('POST', '/element',
                                             {using: 'css selector', value: selector});
    const id = Object.values(found)[0];
    return {uploadFile: (file) => this.session.command('POST', `/element/${id}/value`,
                                                       {text: file})};
  }

  // A real click in the middle of the element, as a mouse gives it.
  async click(selector) {
    const found = await this.session.command('POST', '/element',
                                             {using: 'css selector', value: selector});
    await this.session.command('POST', `/element/${Object.values(found)[0]}/click`, {});
  }

  async waitForFunction(fn, {timeout = 5000} = {}, ...args) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`waiting failed: ${timeout} ms exceeded`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  waitForSelector(selector, options) {
    return this.waitForFunction((s) => document.querySelector(s) !== null, options, selector);
  }

  // Key actions in order: keyDown and keyUp, each with a key value (keyValue).
  async keyActions(actions) {
    await this.session.command('POST', '/actions',
                               {actions: [{type: 'key', id: 'keyboard', actions}]});
    await this.session.command('DELETE', '/actions');
  }

  screenshotBase64() {
    return this.session.command('GET', '/screenshot');
  }

  async screenshot({path}) {
    fs.writeFileSync(path, Buffer.from(await this.screenshotBase64(), 'base64'));
  }
}
