// What differs from engine to engine, run in each (ORV_BROWSER): the keys the browser keeps, named
// in the help line; keys an engine leaves unnamed; letters composed from dead keys; the frames'
// vertical lines joined from row to row at every size; the screen's size after a resize.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {engine, unlessIn, useBrowser} from './harness.mjs';

const {openSim} = useBrowser('engines');

// Each case opens a browser page or a few; a fault makes it fail within this, not hang.
const kTimeout = {timeout: 90000};

// Counts the tones the page starts from now on, through Web Audio's own oscillators.
async function countTones(sim) {
  await sim.page.evaluate(() => {
    window.toneStarts = 0;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function(...args) {
      window.toneStarts += 1;
      return start.apply(this, args);
    };
  });
}

const focused = (sim) => sim.page.evaluate(() => document.activeElement.id);

// What the help line says of the keys this engine's browser keeps.
const kKeptKeys = {
  chromium: {browser: 'chromium', says: [/Chrome, Chromium and Edge keep/, /Ctrl\+T/,
                                         /its Ctrl\+Q Y \(delete to the end\) does\./]},
  firefox: {browser: 'firefox', says: [
    /Firefox keeps for itself: Ctrl\+Q \(on Linux, it quits/,
    /Ctrl\+Q Y \(delete to the end\) are not available in Firefox/,
    /End and Backspace clear a field/]},
  webkit: {browser: 'webkit', says: [/WebKit browsers keep for themselves: Ctrl\+Q \(it closes/,
                                     /Ctrl\+Q Y \(delete to the end\) are not available there/]},
};

// A dead key and then a letter, as the engine gives them to the page. Chromium takes them as a
// keyboard sends them: the dead key's keydown, then the letter's keydown, which still names the
// plain letter while the browser types the composed one into the focused element; or as an input
// method composes them. WebDriver and puppeteer's Firefox cannot send a dead key, so there the
// keydowns are the page's own events and the composed letter comes through the engine's editing.
async function deadKey(sim, {mark, letter, composed, ime}) {
  if (engine === 'chromium') {
    const cdp = sim.cdp || (sim.cdp = await sim.page.createCDPSession());
    const code = mark === '¨' ? 'BracketLeft' : 'Quote';
    if (ime) {
      await cdp.send('Input.imeSetComposition', {text: mark, selectionStart: 1, selectionEnd: 1});
      await cdp.send('Input.insertText', {text: composed});
      return;
    }
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Dead', code});
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Dead', code});
    const keyCode = `Key${letter.toUpperCase()}`;
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: letter, code: keyCode,
                                               text: composed, unmodifiedText: composed});
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: letter, code: keyCode});
    return;
  }
  await sim.page.evaluate((letter, composed) => {
    const target = document.activeElement;
    const key = (k, code) => target.dispatchEvent(new KeyboardEvent('keydown', {
      key: k, code, bubbles: true, cancelable: true}));
    key('Dead', 'Quote');
    key(letter, `Key${letter.toUpperCase()}`);
    document.execCommand('insertText', false, composed);
  }, letter, composed);
}

// The frames' vertical lines, read from a screenshot: for each of them, the first pixel row
// between its ends where the line is missing (a seam), with the line's x and the screen's size.
async function verticalLineGaps(sim) {
  const picture = await sim.screenshotBase64();
  return sim.page.evaluate(async (picture) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + picture;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const scale = image.width / document.documentElement.clientWidth;
    const light = (x, y) => {
      const i = 4 * (Math.round(y) * image.width + Math.round(x));
      return (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3;
    };
    // A cell's columns from its span, its rows from its row: an inline span's box is the font's
    // content area, taller than the row it sits in.
    const cell = (x, y) => {
      const row = document.querySelectorAll('#screen .row')[y - 1];
      const r = row.children[x - 1].getBoundingClientRect();
      const rr = row.getBoundingClientRect();
      return {left: r.left * scale, right: r.right * scale, top: rr.top * scale,
              bottom: rr.bottom * scale, middle: (rr.top + rr.bottom) / 2 * scale};
    };
    // The frame is dark on the light grey of the work area: the x of the line's middle in cell
    // (x, y) is where the row's middle is darkest across the cell.
    const lineX = (x, y) => {
      const c = cell(x, y);
      let best = Math.ceil(c.left);
      for (let px = best; px < c.right; ++px) {
        if (light(px, c.middle) < light(best, c.middle)) best = px;
      }
      return best;
    };
    // From a little above the top of cell (x, from) to a little below the bottom of cell (x, to),
    // into the corners and joints at the ends, which all go on to the cell's edge there: the first
    // pixel nearer the background's light than the line's.
    const gap = (name, x, from, to) => {
      const px = lineX(x, from);
      const c = cell(x, from);
      const line = light(px, c.middle);
      const background = Math.max(light(c.left + 1, c.middle), light(c.right - 2, c.middle));
      for (let y = Math.floor(c.top - 2); y <= cell(x, to).bottom + 2; ++y) {
        const seen = light(px, y);
        if (seen - line > (background - line) / 2) return {name, x: px, y, line, background, seen};
      }
      return null;
    };
    return {
      gaps: [gap('the frame, left', 1, 4, 19), gap('the frame, right', 80, 4, 19),
             gap('the tape', 2, 22, 22)].filter(Boolean),
      width: document.getElementById('screen').getBoundingClientRect().width,
      rowHeight: document.querySelector('#screen .row').getBoundingClientRect().height,
    };
  }, picture);
}

const screenWidth = (sim) => sim.page.evaluate(() =>
  document.getElementById('screen').getBoundingClientRect().width);

// The sizes the screen is checked at: small and large windows, and a zoom (a device pixel ratio
// that is no whole number) where the engine can set one.
const kSizes = [
  {name: '800 x 600', viewport: {width: 800, height: 600}},
  {name: '1280 x 800', viewport: {width: 1280, height: 800}},
  {name: '1000 x 700', viewport: {width: 1000, height: 700}},
  {name: '1280 x 800 at 150 %', viewport: {width: 1280, height: 800, deviceScaleFactor: 1.5},
   zoom: true},
  {name: '1024 x 768 at 125 %', viewport: {width: 1024, height: 768, deviceScaleFactor: 1.25},
   zoom: true},
];

describe('in every engine', () => {
  test('the help line names the keys this browser keeps, Ctrl+Q where it is the browser\'s',
       kTimeout, async () => {
    const sim = await openSim();
    const {browser, says} = kKeptKeys[engine];
    const line = await sim.page.$eval('#browser-keys', (e) => ({browser: e.dataset.browser,
                                                                text: e.textContent}));
    assert.equal(line.browser, browser);
    for (const pattern of says) assert.match(line.text, pattern);
    await sim.context.close();
  });

  test('Shift+Tab reaches the program, and the focus stays on the screen', kTimeout, async () => {
    const sim = await openSim();
    await countTones(sim);
    await sim.press('Shift+Tab');  // no menu of the bar answers to it: the refusal tone
    await sim.page.waitForFunction(() => window.toneStarts === 1);
    assert.equal(await focused(sim), 'keys');
    await sim.press('Tab', 'Shift+Tab', 'a');  // and the bar still answers
    await sim.waitRow(4, '│Cargar    │');
    assert.equal(await focused(sim), 'keys');
    await sim.context.close();
  });

  test('the screen\'s text can still be selected with the mouse, and a click gives the keys back',
       {...kTimeout, ...unlessIn(['webkit'], 'the mouse is driven through puppeteer')},
       async () => {
    const sim = await openSim();
    const row = await sim.page.evaluate(() => {
      const r = document.querySelectorAll('#screen .row')[1].getBoundingClientRect();
      return {left: r.left, middle: (r.top + r.bottom) / 2, width: r.width};
    });
    await sim.page.mouse.move(row.left + 2, row.middle);
    await sim.page.mouse.down();
    await sim.page.mouse.move(row.left + row.width * 0.2, row.middle, {steps: 4});
    await sim.page.mouse.up();
    assert.match(await sim.page.evaluate(() => String(window.getSelection())), /^Archivo/);
    await sim.press('a');  // the keys reach the program meanwhile
    await sim.waitRow(4, '│Cargar    │');
    await sim.press('Escape');
    await sim.page.mouse.click(row.left + 2, row.middle + 200);
    assert.equal(await focused(sim), 'keys');
    await sim.context.close();
  });

  test('a dead key and a vowel give the accented letter', kTimeout, async () => {
    const sim = await openSim();
    await sim.press('a', 't');
    await sim.waitRow(14, 'Tray.:');
    await sim.type('x');
    const letters = [
      {mark: '´', letter: 'a', composed: 'á'},
      {mark: '´', letter: 'e', composed: 'é'},
      {mark: '´', letter: 'i', composed: 'í', ime: true},
      {mark: '´', letter: 'o', composed: 'ó'},
      // ú reaches the field as CP437's 163, which the field takes no more than ñ: its
      // printable range ends at ó.
      {mark: '´', letter: 'u', composed: 'ú'},
      {mark: '¨', letter: 'u', composed: 'ü'},
      // A mark that does not compose with the letter: the browser types both, and the field
      // takes the letter (code page 437 has no ´).
      {mark: '´', letter: 'b', composed: '´b'},
    ];
    for (const l of letters) await deadKey(sim, l);
    await sim.type('y');
    await sim.waitRow(14, 'Tray.: xáéíóüby');
    assert.equal(await focused(sim), 'keys');
    await sim.press('Escape', 'Escape');
    await sim.context.close();
  });

  for (const size of kSizes) {
    test(`the frames' vertical lines join from row to row at ${size.name}`,
         {...kTimeout,
          ...(size.zoom ? unlessIn(['webkit'], 'WebDriver sets no device pixel ratio') : {})},
         async () => {
      const sim = await openSim({viewport: size.viewport});
      await sim.waitRow(24, '▲');
      const {gaps, width, rowHeight} = await verticalLineGaps(sim);
      assert.deepEqual(gaps, [], `screen ${width} px wide, rows ${rowHeight} px high`);
      await sim.context.close();
    });
  }

  test('the screen\'s size after a resize is the size a fresh load gives', kTimeout, async () => {
    const small = {width: 800, height: 600};
    const large = {width: 1280, height: 800};
    const fresh = {};
    for (const [name, viewport] of [['small', small], ['large', large]]) {
      const sim = await openSim({viewport});
      fresh[name] = await screenWidth(sim);
      await sim.context.close();
    }
    assert.ok(fresh.large > fresh.small, `${fresh.large} > ${fresh.small}`);
    const sim = await openSim({viewport: small});
    await sim.page.setViewport(large);
    await sim.page.waitForFunction((w) => document.getElementById('screen')
      .getBoundingClientRect().width === w, {timeout: 2000}, fresh.large).catch(() => {});
    assert.equal(await screenWidth(sim), fresh.large, 'small, then large');
    await sim.page.setViewport(small);
    await sim.page.waitForFunction((w) => document.getElementById('screen')
      .getBoundingClientRect().width === w, {timeout: 2000}, fresh.small).catch(() => {});
    assert.equal(await screenWidth(sim), fresh.small, 'and small again');
    const bottom = await sim.page.evaluate(() =>
      document.getElementById('bar').getBoundingClientRect().bottom <= window.innerHeight);
    assert.ok(bottom, 'the page\'s buttons below the screen fit in the window');
    await sim.context.close();
  });
});
