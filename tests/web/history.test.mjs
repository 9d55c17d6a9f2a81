// Step back and forward over the last run: once a run has halted and the program waits in the
// bar, the buttons beside the screen put the machine at an earlier or later step, which the
// program draws as a stopped run (the marker on the listing, the tape, the head), and the next run
// goes on from there.
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import {describe, test} from 'node:test';

import {useBrowser} from './harness.mjs';

const {openSim} = useBrowser('history');

// write 1, right, write 2, right, write 3, right, halt: as a link's records.
const kOps = [[5, 49], [2, 0], [5, 50], [2, 0], [5, 51], [2, 0], [4, 0]];
const records = Buffer.from(kOps.flatMap(([op, symbol]) => [op, symbol, 0, 0]));
const fragment = `v=1&name=tres&prog=${zlib.deflateRawSync(records).toString('base64url')}`;

// The head starts on cell 500, drawn in column 41; each cell takes two columns.
const kHeadIndex = 40;

async function tapeAndHead(sim) {
  const tape = await sim.row(22);
  const head = await sim.row(24);
  return {cells: [0, 1, 2, 3].map((k) => tape[kHeadIndex + 2 * k]).join(''),
          head: head.indexOf('▲')};
}

// The rows of the listing (instructions 1 to 7 are rows 4 to 10) whose slot has the run marker.
async function markedRows(sim) {
  const marked = [];
  for (let y = 4; y <= 10; ++y) if ((await sim.row(y))[1] === '►') marked.push(y - 3);
  return marked;
}

const stepText = (sim) => sim.page.$eval('#history-step', (e) => e.value);

async function runToHalt(sim) {
  await sim.page.focus('#screen');
  await sim.press('c');
  await sim.waitRow(14, 'HALT,');
  await sim.press('Enter');
  await sim.waitGone(14, 'HALT');
  await sim.page.waitForSelector('#history:not([hidden]) #history-back:not([disabled])');
}

describe('history', () => {
  test('back and forward show earlier steps, and a run goes on from there', async () => {
    const sim = await openSim({fragment});
    await sim.waitRow(10, '7 halt');
    assert.equal(await sim.page.$eval('#history', (e) => e.hidden), true, 'no run yet');

    await runToHalt(sim);
    assert.equal(await stepText(sim), 'step 7 of 7');
    assert.deepEqual(await tapeAndHead(sim), {cells: '123 ', head: kHeadIndex + 6});
    assert.equal(await sim.page.$eval('#history-forward', (e) => e.disabled), true);

    // Back three steps: before the 3 is written, the head on its cell, the marker on its write.
    for (let i = 0; i < 3; ++i) await sim.page.click('#history-back');
    assert.equal(await stepText(sim), 'step 4 of 7');
    assert.deepEqual(await tapeAndHead(sim), {cells: '12  ', head: kHeadIndex + 4});
    assert.deepEqual(await markedRows(sim), [5]);
    assert.match(await sim.row(2), /Archivo/, 'the bar as it was');

    await sim.page.click('#history-forward');
    assert.equal(await stepText(sim), 'step 5 of 7');
    assert.deepEqual(await tapeAndHead(sim), {cells: '123 ', head: kHeadIndex + 4});
    assert.deepEqual(await markedRows(sim), [6]);

    // The timeline to the start: the blank tape, the marker on the first instruction.
    await sim.page.$eval('#history-timeline', (e) => {
      e.value = '0';
      e.dispatchEvent(new Event('input'));
    });
    assert.equal(await stepText(sim), 'step 0 of 7');
    assert.deepEqual(await tapeAndHead(sim), {cells: '    ', head: kHeadIndex});
    assert.deepEqual(await markedRows(sim), [1]);

    // To step 2 (the 1 written, the head on the next cell) and run: the run takes instruction 3
    // next, so the 2 lands beside the 1; a run from the top would have written another 1.
    for (let i = 0; i < 2; ++i) await sim.page.click('#history-forward');
    assert.deepEqual(await tapeAndHead(sim), {cells: '1   ', head: kHeadIndex + 2});
    await runToHalt(sim);
    assert.deepEqual(await tapeAndHead(sim), {cells: '123 ', head: kHeadIndex + 6});
    assert.equal(await stepText(sim), 'step 7 of 7', 'the same run, the later steps replaced');
    assert.deepEqual(await markedRows(sim), [], 'the run\'s end shows no marker');

    // A change to the tape ends the record: the controls go off.
    await sim.page.click('#history-back');
    await sim.page.focus('#screen');
    await sim.press('m');
    await sim.waitRow(13, 'use');
    await sim.type('2');
    await sim.press('Escape');
    await sim.waitGone(13, 'use');
    await sim.page.waitForSelector('#history-back[disabled]');
    await sim.context.close();
  });

  test('the largest program, each of its ifs a jump\'s target, is recorded and stepped back', async () => {
    // A goto to the end over 2997 ifs, each jumping to the next one, then a halt: the
    // translation that costs the most memory, made once for the run and once for the record
    // within the page's fixed memory.
    const ops = [[0, 0, 2998]];
    for (let i = 2; i < 2999; ++i) ops.push([1, 120, i + 1]);
    ops.push([4, 0, 0]);
    const big = Buffer.from(ops.flatMap(([op, symbol, target]) => [op, symbol, target & 255, target >> 8]));
    const sim = await openSim({fragment: `v=1&name=big&prog=${zlib.deflateRawSync(big).toString('base64url')}`});
    await sim.waitRow(5, /^║ {4}2 if x/);
    // At speed 4 the run has its own translation beside the record's.
    await sim.press('o', 'v', '4', 'Escape');
    await sim.waitGone(4, 'Velocidad');
    await runToHalt(sim);
    assert.equal(await stepText(sim), 'step 3 of 3');
    await sim.page.click('#history-back');
    assert.equal(await stepText(sim), 'step 2 of 3');
    // The marker on instruction 2999, the listing's last.
    assert.match(await sim.rows().then((rows) => rows.join('\n')), /►2999 halt/);
    await sim.page.click('#history-back');
    assert.match(await sim.rows().then((rows) => rows.join('\n')), /►2998 if x/);
    await sim.context.close();
  });
});
