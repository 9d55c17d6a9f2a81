// The simulator in the browser, read back from the page's cells: the start-up screen as the
// terminal shows it, the menu bar, a program typed in and run, the refusal tone, the help pages, and
// "Fin" with a new start.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {sleep, unlessIn, useBrowser} from './harness.mjs';

const kFrameRow = (left, fill, right) => left + fill.repeat(78) + right;
const kStartRows = [
  '═══════════════════════════════════ Orvelta ════════════════════════════════════',
  'Archivo     Editar    Correr   Modificar cinta   Opciones               aYuda   ',
  kFrameRow('╔', '═', '╗'),
  ...Array(16).fill(kFrameRow('║', ' ', '║')),
  kFrameRow('╚', '═', '╝'),
  '─┬'.repeat(40),
  ' │'.repeat(40),
  '─┴'.repeat(40),
  ' '.repeat(40) + '▲' + ' '.repeat(39),
  ' '.repeat(80),
];

const kNormal = 0x70;
const kHighlight = 0x02;

// Counts the tones the page starts, through Web Audio's own oscillators.
async function countTones(page) {
  await page.evaluateOnNewDocument(() => {
    window.toneStarts = 0;
    window.tonesByHz = {};
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function(...args) {
      window.toneStarts += 1;
      const hz = this.frequency.value;
      window.tonesByHz[hz] = (window.tonesByHz[hz] || 0) + 1;
      return start.apply(this, args);
    };
  });
}

const {openSim} = useBrowser('screen');

// Counting the tones takes a script of the test's that runs before the page's own.
const kCountsTones = unlessIn(['webkit'], 'counting the tones needs a script run before the ' +
                              "page's own, which WebDriver classic cannot install");

describe('the screen', () => {
  test('starts with the rows and colours the terminal shows, and the keyboard focus', async () => {
    const sim = await openSim();
    await sim.waitRow(24, '▲');
    assert.deepEqual(await sim.rows(), kStartRows);
    assert.equal(await sim.attr(1, 2), kHighlight, 'Archivo is selected');
    assert.equal(await sim.attr(13, 2), kNormal);
    assert.equal(await sim.attr(40, 12), kNormal);
    assert.equal(await sim.page.evaluate(() => document.activeElement.id), 'keys');
    const cursor = await sim.page.$$eval('#screen .cursor', (cells) => cells.length);
    assert.equal(cursor, 0, 'the cursor is hidden');
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('the menu bar walks with the arrows and opens its menus by their letters', async () => {
    const sim = await openSim();
    await sim.press('ArrowRight');
    await sim.page.waitForFunction(() =>
      document.querySelectorAll('#screen .row')[1].children[12].className.includes('f2'));
    assert.equal(await sim.attr(1, 2), kNormal);
    assert.equal(await sim.attr(13, 2), kHighlight, 'Editar is selected');
    await sim.press('ArrowLeft', 'ArrowLeft');
    await sim.page.waitForFunction(() =>
      document.querySelectorAll('#screen .row')[1].children[72].className.includes('f2'));
    assert.equal(await sim.attr(73, 2), kHighlight, 'from Archivo, Left wraps to aYuda');

    await sim.press('a');  // a hotkey in lower case
    await sim.waitRow(4, '│Cargar    │');
    assert.equal(await sim.row(10), '│Fin       │' + ' '.repeat(67) + '║');
    await sim.press('Escape');
    await sim.waitRow(4, kFrameRow('║', ' ', '║'));

    await sim.press('O');
    await sim.waitRow(4, '│Velocidad  │');
    await sim.press('Escape');
    await sim.waitGone(4, 'Velocidad');
    assert.deepEqual((await sim.rows()).slice(2), kStartRows.slice(2), 'the screen is back');
    await sim.context.close();
  });

  test('the help pages, one after another, and the screen back', async () => {
    const sim = await openSim();
    await sim.press('y');
    await sim.waitRow(6, '│ In this description of the Turing Machine, the Read   │');
    assert.equal(await sim.attr(73, 2), kHighlight, 'aYuda highlighted');
    await sim.press('Enter');
    await sim.waitRow(6, '║             │Each command is invoked by his capital letter. The');
    await sim.press('Escape');
    await sim.waitRow(6, 'Edit - enters edit mode. To move in the file use :');
    await sim.press('Enter');
    await sim.waitRow(6, 'Option - the options are :');
    await sim.press('Enter');
    await sim.waitRow(6, kFrameRow('║', ' ', '║'));
    assert.deepEqual((await sim.rows()).slice(2), kStartRows.slice(2));
    await sim.context.close();
  });

  test('a program typed in the editor runs to its halt', async () => {
    const sim = await openSim();
    await sim.typeProgram();
    await sim.press('c');
    await sim.waitRow(14, '│HALT,<RETURN> para  continuar ');
    assert.equal((await sim.row(6)).slice(1, 11), '►   3 halt', 'the marker stands by the halt');
    assert.equal((await sim.row(22)).slice(38, 43), ' │1│ ');
    assert.equal(await sim.row(24), ' '.repeat(42) + '▲' + ' '.repeat(37));
    assert.equal(await sim.attr(23, 2), kHighlight, 'Correr highlighted while the run lasts');
    await sim.press('Enter');
    await sim.waitGone(14, 'HALT');
    assert.equal((await sim.row(6)).slice(1, 11), '    3 halt', 'no marker is left');
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('the edit field takes its keys: words, Home, End, Del, Backspace, a Latin-1 letter',
       async () => {
    const sim = await openSim();
    await sim.press('a', 't');
    await sim.waitRow(14, 'Tray.:');
    await sim.type('uno dos');
    await sim.press('Control+ArrowLeft');  // before "dos"
    await sim.pressNamed('é', 'Digit2');  // as on a French keyboard
    await sim.press('Home', 'Delete', 'End', 'Backspace');
    await sim.waitRow(14, 'Tray.: no édo ');
    await sim.press('Enter');
    await sim.waitGone(14, 'Tray.:');
    await sim.press('t');  // the menu is still open: the path comes back as it was typed
    await sim.waitRow(14, 'Tray.: no édo ');
    await sim.press('Escape', 'Escape');
    await sim.waitGone(4, '│Cargar    │');
    await sim.context.close();
  });

  test('a refused key plays the tone, which stops again', kCountsTones, async () => {
    const sim = await openSim({beforeLoad: countTones});
    await sim.press('z');  // no menu of the bar answers to it
    await sim.page.waitForFunction(() => window.toneStarts === 1);
    await sim.press('x', 'q');
    await sim.page.waitForFunction(() => window.toneStarts === 3, {timeout: 5000});
    // Each tone lasts 400 ms and the keys wait meanwhile; then the bar takes keys as before.
    await sim.press('a');
    await sim.waitRow(4, '│Cargar    │');
    assert.equal(await sim.page.evaluate(() => window.toneStarts), 3);
    await sim.context.close();
  });

  test('keys beyond the 15 the keyboard buffer holds are lost with a short beep', kCountsTones,
       async () => {
    const sim = await openSim({beforeLoad: countTones});
    await sim.press('z');
    await sim.page.waitForFunction(() => window.toneStarts === 1);
    // While the first refusal sounds, a burst of 24 more (as a held key or a paste gives them).
    await sim.page.evaluate(() => {
      for (let i = 0; i < 24; ++i) {
        window.dispatchEvent(new KeyboardEvent('keydown', {key: 'z', code: 'KeyZ'}));
      }
    });
    // When the first refusal's pause ends, 15 of them join the buffer and the rest are lost with
    // one short beep: 16 refusals in all.
    await sim.page.waitForFunction(() => window.toneStarts === 17, {timeout: 15000});
    await sim.press('a');
    await sim.waitRow(4, '│Cargar    │', 10000);
    assert.deepEqual(await sim.page.evaluate(() => window.tonesByHz), {400: 16, 750: 1});
    await sim.context.close();
  });

  test('"Fin" ends the program, the page says so, and it starts again', async () => {
    const sim = await openSim();
    await sim.press('a', 'f');
    await sim.page.waitForSelector('#ended:not([hidden])');
    const rows = await sim.rows();
    assert.deepEqual(rows, Array(25).fill(' '.repeat(80)), 'the screen is black and empty');
    assert.equal(await sim.attr(1, 1), kHighlight);
    assert.match(await sim.page.$eval('#ended', (e) => e.textContent), /ended/);
    await sim.press('a');  // the program is gone: nothing answers
    await sleep(100);
    assert.equal(await sim.row(4), ' '.repeat(80));
    await sim.page.click('#start-again');
    await sim.waitRow(24, '▲');
    assert.deepEqual(await sim.rows(), kStartRows);
    assert.equal(await sim.page.$eval('#ended', (e) => e.hidden), true);
    await sim.press('a');
    await sim.waitRow(4, '│Cargar    │');
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });
});
