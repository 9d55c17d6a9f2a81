// The mouse on the page: a click is the key the user would have pressed there (a menu label, an
// item, a message box, a listing line, a tape cell), the wheel walks the listing and the tape, and
// a click anywhere else does nothing and plays no tone.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {sleep, useBrowser} from './harness.mjs';

const {openSim} = useBrowser('mouse');

// Counts the tones the page plays (a refused key's beep), by the oscillators it starts.
function countTones(page) {
  return page.evaluateOnNewDocument(() => {
    window.tones = 0;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function(...args) {
      ++window.tones;
      return start.apply(this, args);
    };
  });
}

describe('mouse', () => {
  test('a click opens a menu by its label, runs an item, and closes a message box', async () => {
    const sim = await openSim({beforeLoad: countTones});
    await sim.press(';');  // taken and ignored by the bar: wakes the page's audio, so a tone counts
    await sim.click(1, 2);  // Archivo
    await sim.waitRow(4, '│Cargar    │');
    await sim.click(30, 10);  // beside the pull-down: nothing
    await sim.click(1, 5);  // its frame: nothing
    await sleep(200);
    assert.match(await sim.row(4), /│Cargar    │/);
    await sim.click(2, 4);  // Cargar
    await sim.waitRow(14, 'File Name :');
    await sim.press('Home', 'Control+q', 'y');
    await sim.type('nada');
    await sim.press('Enter');
    await sim.waitRow(14, 'no tal archivo');
    await sim.click(70, 20);
    await sim.waitGone(14, 'no tal archivo');
    await sim.press('Escape');
    await sim.waitGone(4, '│Cargar    │');
    assert.equal(await sim.page.evaluate(() => window.tones), 0, 'no click beeped');
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('in the editor a click moves the cursor to its line, and the wheel as the arrows',
       async () => {
    const sim = await openSim();
    await sim.typeProgram();  // 1 write 1, 2 right, 3 halt
    await sim.press('e');
    await sim.waitRow(6, '║→   3 halt');
    await sim.click(8, 4);  // instruction 1
    await sim.waitRow(4, '║→   1 ');
    await sim.click(8, 9);  // below the program: nothing
    await sim.wheel(40, 10, 100);  // down by the last: no new instruction
    await sim.waitRow(6, '║→   3 halt');
    await sim.wheel(40, 10, -100);
    await sim.waitRow(4, '║→   1 ');
    await sleep(100);
    assert.equal((await sim.row(7)).slice(0, 10), '║         ');
    await sim.press('Escape');
    await sim.waitRow(6, '║    3 halt');
    await sim.context.close();
  });

  test('in the tape editor a click puts the head on the cell, the first column and the last',
       async () => {
    const sim = await openSim();
    await sim.press('m');
    await sim.waitRow(13, 'use ←→');
    const head = async () => (await sim.row(24)).indexOf('▲') + 1;
    await sim.click(1, 22);
    await sim.page.waitForFunction(() =>
      document.querySelectorAll('#screen .row')[23].textContent.startsWith('▲'));
    await sim.click(80, 22);  // the last cell's second column
    await sim.page.waitForFunction(() =>
      document.querySelectorAll('#screen .row')[23].textContent.indexOf('▲') === 78);
    assert.equal(await head(), 79);
    await sim.wheel(40, 22, -100);
    await sim.page.waitForFunction(() =>
      document.querySelectorAll('#screen .row')[23].textContent.indexOf('▲') === 72);
    await sim.press('Escape');
    await sim.context.close();
  });
});
