// The program's files in the browser: saved programs outlive a reload, files come in from the disk
// and go out to it byte for byte, what is not a program is refused as in the terminal, and a store
// that refuses or is not there harms nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';

import {engine, sleep, unlessIn, useBrowser} from './harness.mjs';

const {scratch, openSim, assemble, browser} = useBrowser('files');

// Archivo, Salvar under `name`; the pull-down closes when the file is written.
async function save(sim, name) {
  await sim.press('a', 's');
  await sim.answerName(name);
}

async function load(sim, name) {
  await sim.press('a', 'c');
  await sim.answerName(name);
}

async function waitMenuClosed(sim) {
  await sim.waitGone(4, '│Cargar    │');
}

function listing(rows) {
  return rows.slice(3, 19).map((r) => r.slice(1, 79));
}

function fileOf(name, bytes) {
  const file = path.join(scratch(), name);
  fs.writeFileSync(file, Buffer.from(bytes));
  return file;
}

async function upload(sim, file) {
  const before = await sim.page.$eval('#status', (e) => e.textContent);
  await (await sim.page.$('#upload-file')).uploadFile(file);
  await sim.page.waitForFunction((b) => document.getElementById('status').textContent !== b,
                                 {}, before);
  return sim.page.$eval('#status', (e) => e.textContent);
}

// Downloads go to a folder of the test's own; in Firefox, to the one its browser was started with.
async function allowDownloads(sim) {
  if (engine === 'firefox') return browser().downloadDir;
  const dir = fs.mkdtempSync(path.join(scratch(), 'downloads-'));
  const cdp = await sim.page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 {behavior: 'allow', downloadPath: dir, browserContextId: sim.context.id});
  return dir;
}

async function download(sim, dir, name) {
  await sim.page.click('#download');
  const buttons = await sim.page.$$('#download-list button');
  const labels = await Promise.all(buttons.map((b) => b.evaluate((e) => e.textContent)));
  const at = labels.findIndex((l) => l.startsWith(name + ' '));
  assert.notEqual(at, -1, `${name} is listed: ${labels.join(', ')}`);
  await buttons[at].click();
  const file = path.join(dir, name);
  // Firefox makes an empty file first, writes beside it under a name of its own, and moves that
  // in place at the end; no download of the tests is empty.
  const done = () => fs.existsSync(file) && !fs.existsSync(file + '.part') &&
                     fs.statSync(file).size > 0;
  for (let i = 0; i < 100 && !done(); ++i) await sleep(50);
  assert.ok(fs.existsSync(file), `${name} was downloaded`);
  return fs.readFileSync(file);
}

// What the WebDriver client of the WebKit runs does not do: fetch a download, run a script of the
// test's before the page's own.
const kDownloads = unlessIn(['webkit'], 'WebDriver classic cannot choose where a download goes');
const kBeforeLoad = unlessIn(['webkit'], "the test's script must run before the page's own, " +
                             'which WebDriver classic cannot install');

describe('files', () => {
  test('a saved program is there after a reload and loads as it was', async () => {
    const sim = await openSim();
    await sim.typeProgram();
    const typed = listing(await sim.rows());
    await save(sim, 'tres');
    await waitMenuClosed(sim);

    await sim.page.reload();
    await sim.waitRow(24, '▲');
    assert.equal(await sim.row(4), '║' + ' '.repeat(78) + '║', 'a fresh start shows no program');
    await load(sim, 'tres');
    await waitMenuClosed(sim);
    await sim.waitRow(6, '3 halt');
    assert.deepEqual(listing(await sim.rows()), typed);
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('a program made by tur asm is uploaded, loaded, run, and downloaded unchanged', kDownloads,
       async () => {
    const file = assemble('twice', 'write 1\nright\nwrite 1\nhalt\n');
    const sim = await openSim();
    const downloads = await allowDownloads(sim);
    assert.match(await upload(sim, file), /"twice\.tur" is in the folder/);
    await load(sim, 'twice');
    await waitMenuClosed(sim);
    await sim.waitRow(7, '4 halt');
    await sim.press('c');
    await sim.waitRow(14, '│HALT,<RETURN> para  continuar ');
    assert.equal((await sim.row(22)).slice(38, 45), ' │1│1│ ');
    await sim.press('Enter');
    await sim.waitGone(14, 'HALT');
    assert.deepEqual(await download(sim, downloads, 'twice.tur'), fs.readFileSync(file));
    await sim.context.close();
  });

  test('a saved program downloads as its records', kDownloads, async () => {
    const sim = await openSim();
    const downloads = await allowDownloads(sim);
    await sim.typeProgram();
    await save(sim, 'tres');
    await waitMenuClosed(sim);
    const bytes = await download(sim, downloads, 'tres.tur');
    assert.equal(bytes.length, 12);
    // write '1', right, halt: the op and symbol bytes; the fields an op does not use carry no
    // meaning.
    assert.deepEqual([bytes[0], bytes[1], bytes[4], bytes[8]], [5, '1'.charCodeAt(0), 2, 4]);
    await sim.context.close();
  });

  test('what is not a program is refused: at once when far too large, by the loader else',
       async () => {
    const sim = await openSim();
    const ragged = fileOf('ragged.tur', [2, 0, 0, 0, 4, 0, 0]);  // seven bytes
    const tooMany = fileOf('many.tur', new Array(3000 * 4).fill(0).map((_, i) =>
      i % 4 === 0 ? 2 : 0));  // 3000 records of right
    const huge = fileOf('huge.tur', new Uint8Array(200 * 1024));
    const notes = fileOf('notes.txt', [65, 66]);
    const foreign = fileOf('\u540d\u524d.tur', [4, 0, 0, 0]);  // no code page 437 letters

    assert.match(await upload(sim, huge), /204800 bytes.*at most 11996 bytes/);
    assert.match(await upload(sim, notes), /must end in \.tur/);
    assert.match(await upload(sim, foreign), /a character the File Name prompt cannot take/);
    await upload(sim, ragged);
    await upload(sim, tooMany);
    await sim.page.click('#download');
    const names = await sim.page.$$eval('#download-list button', (bs) => bs.map((b) => b.textContent));
    assert.deepEqual(names, ['many.tur (12000 bytes)', 'ragged.tur (7 bytes)']);
    await sim.page.click('#download');  // closes the list

    await sim.typeProgram();
    await sim.press('a', 'c');
    await sim.waitRow(6, 'Salvar archivo');
    await sim.press('n');  // the save question first: the typed program is not saved
    await sim.answerName('ragged');
    await sim.waitRow(14, '│formato ilegal,<RETURN> para  continuar ');
    await sim.press('Enter');
    await waitMenuClosed(sim);
    await sim.waitRow(6, '3 halt');  // the program in memory is as it was

    await sim.press('a', 'c');
    await sim.waitRow(6, 'Salvar archivo');
    await sim.press('n');
    await sim.answerName('many');
    await sim.waitRow(14, '│programa muy grande,<RETURN> para  continuar ');
    await sim.press('Enter');
    await waitMenuClosed(sim);
    await sim.waitRow(6, '3 halt');
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('a store that refuses to keep a save gives the write error and keeps the old file',
       kBeforeLoad, async () => {
    // The store refuses as a full one does: the transaction that would write aborts.
    const sim = await openSim({beforeLoad: (page) => page.evaluateOnNewDocument(() => {
      window.storeIsFull = false;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function(...args) {
        const request = put.apply(this, args);
        if (window.storeIsFull) this.transaction.abort();
        return request;
      };
    })});
    await sim.typeProgram();
    await save(sim, 'tres');
    await waitMenuClosed(sim);
    const kept = listing(await sim.rows());

    await sim.page.evaluate(() => { window.storeIsFull = true; });
    await sim.press('e', 'End', 'ArrowDown');  // a fourth instruction
    await sim.type('l');
    await sim.press('Escape');
    await sim.waitRow(7, '4 left');
    await save(sim, 'tres');
    await sim.waitRow(14, 'Reescribir: tres');
    await sim.press('s');
    await sim.waitRow(14, '│error escribiendo ,<RETURN> para  continuar ');
    await sim.press('Enter');
    await sim.waitGone(14, 'error escribiendo');
    assert.match(await sim.row(5), /│Salvar    │/, 'the pull-down stays open');
    await sim.press('Escape');

    await sim.page.evaluate(() => { window.storeIsFull = false; });
    await sim.page.reload();
    await sim.waitRow(24, '▲');
    await load(sim, 'tres');
    await waitMenuClosed(sim);
    await sim.waitRow(6, '3 halt');
    assert.deepEqual(listing(await sim.rows()), kept, 'the file saved before is whole');
    await sim.context.close();
  });

  test('without IndexedDB the page says files are not kept, and keeps them for the visit',
       kBeforeLoad, async () => {
    const sim = await openSim({beforeLoad: (page) => page.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('The user denied permission to access the database.',
                               'SecurityError');
      };
    })});
    await sim.page.waitForSelector('#store-notice:not([hidden])');
    assert.match(await sim.page.$eval('#store-notice', (e) => e.textContent),
                 /will not be kept.*stay for this visit/);
    await sim.typeProgram();
    const typed = listing(await sim.rows());
    await save(sim, 'tres');
    await waitMenuClosed(sim);
    await sim.press('a', 'f');
    await sim.page.waitForSelector('#ended:not([hidden])');
    await sim.page.click('#start-again');
    await sim.waitRow(24, '▲');
    await load(sim, 'tres');
    await waitMenuClosed(sim);
    await sim.waitRow(6, '3 halt');
    assert.deepEqual(listing(await sim.rows()), typed);
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('the examples load from examples/ and cannot be written over', async () => {
    const sim = await openSim();
    await sim.press('a', 't');
    await sim.waitRow(14, 'Tray.:');
    await sim.type('examples/');
    await sim.press('Enter');
    await sim.press('d');
    await sim.waitRow(14, 'Mascara');
    await sim.type('examples/*.tur');  // a mask names its own folder
    await sim.press('Enter');
    await sim.waitRow(5, 'bb2.tur');
    await sim.press('Escape');
    await load(sim, 'bb4');
    await waitMenuClosed(sim);
    await sim.waitRow(4, '1 if 1 5');
    // Saved back under the same name: the file may not be written, so the save ends silently
    // and the pull-down stays open.
    await save(sim, 'bb4');
    await sim.waitGone(14, 'File Name :');
    await sleep(200);
    assert.match(await sim.row(5), /│Salvar    │/);
    assert.doesNotMatch((await sim.rows()).join('\n'), /Reescribir|error/);
    await sim.press('Escape');
    await sim.context.close();
  });
});
