// A program as a link: the Link button makes an address whose fragment carries the program, the
// tape and the head; opened in a fresh browser, the page starts on that program as unsaved work,
// with nothing stored. A damaged or hostile link gets the loader's own message and an empty
// program.
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import {describe, test} from 'node:test';

import {sleep, useBrowser} from './harness.mjs';

const {openSim} = useBrowser('link');

const base64url = (bytes) => Buffer.from(bytes).toString('base64url');
const packed = (bytes) => base64url(zlib.deflateRawSync(Buffer.from(bytes)));

// n records of one instruction, as a .tur file holds them.
function records(n, [op, symbol, target] = [2, 0, 0]) {
  const out = new Uint8Array(4 * n);
  for (let i = 0; i < n; ++i) out.set([op, symbol, target & 255, target >> 8], 4 * i);
  return out;
}

async function storedNames(sim) {
  await sim.page.click('#download');
  const names = await sim.page.$$eval('#download-list .file button:first-child',
                                      (bs) => bs.map((b) => b.textContent));
  if (names.length) await sim.page.click('#download');
  return names;
}

// A page opened on `fragment`, in a browser context of its own.
async function openLink(fragment) {
  const sim = await openSim({fragment});
  await sim.waitRow(24, '▲');
  return sim;
}

const blankListing = '║' + ' '.repeat(78) + '║';

describe('link', () => {
  test('a link carries the program, the tape and the head into a fresh browser', async () => {
    const maker = await openSim();
    await maker.typeProgram();  // write 1, right, halt
    await maker.press('a', 's');
    await maker.answerName('tres');
    await maker.waitGone(4, '│Cargar    │');
    await maker.press('m');
    await maker.waitRow(13, 'use');
    await maker.press('ArrowRight', 'ArrowRight');
    await maker.type('1');
    await maker.press('Escape');
    await maker.page.click('#link');
    await maker.page.waitForSelector('#link-output:not([hidden])');
    const url = await maker.page.$eval('#link-output', (e) => e.value);
    assert.match(url, /#v=1&name=tres&prog=[A-Za-z0-9_-]+&tape=[A-Za-z0-9_-]+&head=502$/);
    const tapeRow = await maker.row(22);
    await maker.context.close();

    const sim = await openLink(url.split('#')[1]);
    await sim.waitRow(6, '║    3 halt');
    assert.match(await sim.row(4), /^║ {4}1 write 1/);
    assert.equal(await sim.row(22), tapeRow);
    assert.equal((await sim.row(24)).indexOf('▲'), 44, 'the head on cell 502');
    assert.deepEqual(await storedNames(sim), [], 'nothing stored');
    assert.equal(await sim.page.evaluate(() => window.orvelta.memoryBytes() > 0), true);
    await sim.press('a', 's');
    await sim.waitRow(14, 'File Name : tres');
    await sim.press('Escape', 'Escape');
    sim.stayOnUnload = true;
    await sim.page.close({runBeforeUnload: true});
    await sleep(300);
    assert.equal(sim.unloadQuestions, 1, 'the program is unsaved work');
    await sim.context.close();
  });

  test('a damaged or hostile link gets the loader\'s message and an empty program', async () => {
    const good = packed(records(1, [4, 0, 0]));
    const cases = [
      {name: 'cut short', fragment: `v=1&prog=${good.slice(0, -3)}`, says: 'formato ilegal'},
      {name: 'not base64url', fragment: 'v=1&prog=%25%25%25', says: 'formato ilegal'},
      {name: 'not DEFLATE', fragment: `v=1&prog=${base64url([1, 2, 3, 4, 5, 6, 7, 8])}`,
       says: 'formato ilegal'},
      {name: 'a record cut short', fragment: `v=1&prog=${packed([2, 0, 0, 0, 4, 0, 0])}`,
       says: 'formato ilegal'},
      {name: '3000 instructions', fragment: `v=1&prog=${packed(records(3000))}`,
       says: 'programa muy grande'},
      {name: 'a fragment far too long', fragment: `v=1&prog=${'A'.repeat(40000)}`,
       says: 'programa muy grande'},
      {name: 'a million zeros', fragment: `v=1&prog=${packed(new Uint8Array(1 << 20))}`,
       says: 'programa muy grande'},
    ];
    for (const c of cases) {
      const sim = await openLink(c.fragment);
      await sim.waitRow(14, `│${c.says},<RETURN> para  continuar `);
      await sim.press('Enter');
      await sim.waitGone(14, c.says);
      assert.equal(await sim.row(4), blankListing, c.name);
      assert.deepEqual(await storedNames(sim), [], c.name);
      assert.deepEqual(sim.errors, [], c.name);
      await sim.context.close();
    }
  });

  test('a name with a letter beyond ASCII goes into a link and out of it as it was', async () => {
    // é is one of the File Name prompt's letters (code page 437's 130); in the address it is the
    // UTF-8 of the name, escaped.
    const maker = await openLink(`v=1&name=caf%C3%A9&prog=${packed(records(1, [4, 0, 0]))}`);
    await maker.waitRow(4, /^║ {4}1 halt/);
    await maker.page.click('#link');
    await maker.page.waitForSelector('#link-output:not([hidden])');
    const url = await maker.page.$eval('#link-output', (e) => e.value);
    assert.match(url, /#v=1&name=caf%C3%A9&prog=/);
    await maker.context.close();

    const sim = await openLink(url.split('#')[1]);
    await sim.waitRow(4, /^║ {4}1 halt/);
    await sim.press('a', 's');
    await sim.waitRow(14, 'File Name : café');
    await sim.press('Escape', 'Escape');
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('the edges: 2999 instructions load, bad jumps load for the run to find, a bad name is NoName',
       async () => {
    const full = await openLink(`v=1&name=lleno&prog=${packed(records(2999))}`);
    await full.waitRow(4, /^║ {4}1 right/);
    await full.press('e', 'End');
    await full.press('PageDown');
    await full.context.close();

    const jumps = await openLink(`v=1&prog=${packed(records(1, [0, 0, 9]))}`);
    await jumps.waitRow(4, /^║ {4}1 goto 9/);
    await jumps.press('c');
    await jumps.waitRow(14, '│salto muy largo,<RETURN> para  continuar ');
    await jumps.context.close();

    const named = await openLink(`v=1&name=a%C3%B1o&prog=${packed(records(1, [4, 0, 0]))}`);
    await named.waitRow(4, /^║ {4}1 halt/);
    assert.match(await named.page.$eval('#status', (e) => e.textContent), /"ñ"/);
    await named.press('a', 's');
    await named.waitRow(14, 'File Name : NoName');
    await named.press('Escape', 'Escape');
    await named.context.close();
  });
});
