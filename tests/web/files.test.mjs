// The program's files in the browser: saved programs outlive a reload, files come in from the disk
// and go out to it byte for byte, what is not a program is refused as in the terminal, and a store
// that refuses or is not there harms nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';

import {engine, sleep, unlessIn, useBrowser} from './harness.mjs';

const {scratch, openSim, openBeside, assemble, browser} = useBrowser('files');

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

// The stored files as the Download list names them.
async function openList(sim) {
  if (await sim.page.$eval('#download-list', (e) => e.hidden)) await sim.page.click('#download');
}

async function listed(sim) {
  await openList(sim);
  const names = await sim.page.$$eval('#download-list .file button:first-child',
                                      (bs) => bs.map((b) => b.textContent));
  await sim.page.click('#download');  // closes the list
  return names;
}

// The page's own questions (confirm, prompt) answered in turn: true accepts, false dismisses, a
// string is typed into a prompt. Returns the questions asked.
function answerDialogs(sim, ...answers) {
  const asked = [];
  sim.page.on('dialog', async (dialog) => {
    if (dialog.type() === 'beforeunload') return;
    asked.push(dialog.message());
    const answer = answers.shift();
    if (answer === false || answer === undefined) await dialog.dismiss();
    else await dialog.accept(typeof answer === 'string' ? answer : undefined);
  });
  return asked;
}

async function status(sim, match) {
  await sim.page.waitForFunction((p) => new RegExp(p).test(document.getElementById('status').textContent),
                                 {timeout: 5000}, match.source);
  return sim.page.$eval('#status', (e) => e.textContent);
}

async function download(sim, dir, name) {
  await sim.page.click('#download');
  const buttons = await sim.page.$$('#download-list .file button:first-child');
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
const kQuestions = unlessIn(['webkit'], "the page's own questions (before unloading, confirm, " +
                            'prompt) are not answered through the WebDriver client');
const kTabs = unlessIn(['webkit'], 'a MiniBrowser session is one window: no second tab beside it');
const kRequests = unlessIn(['webkit'], "the WebDriver client does not see the page's requests");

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
    assert.match(await upload(sim, foreign), /"名", "前", which the File Name prompt cannot type/);
    await upload(sim, ragged);
    await upload(sim, tooMany);
    assert.deepEqual(await listed(sim), ['many.tur (12000 bytes)', 'ragged.tur (7 bytes)']);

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
    assert.match(await status(sim, /read-only/), /examples\/ folder is read-only/,
                 'the line beside the page says why');
    await sim.press('Escape');
    await sim.context.close();
  });

  test('a save outside the program\'s folder is refused with the write error, not lost later',
       async () => {
    const sim = await openSim();
    await sim.typeProgram();
    await sim.press('a', 't');
    await sim.waitRow(14, 'Tray.:');
    await sim.type('/tmp/');
    await sim.press('Enter');
    await sim.press('s');  // the pull-down is still open
    await sim.answerName('fuera');
    await sim.waitRow(14, '│error escribiendo ,<RETURN> para  continuar ');
    assert.match(await status(sim, /folder/), /nothing is saved in \/tmp\//);
    await sim.press('Enter');
    await sim.waitGone(14, 'error escribiendo');
    await sim.press('Escape');
    assert.deepEqual(await listed(sim), []);
    await sim.context.close();
  });

  test('closing or reloading with unsaved changes asks first; a saved program does not',
       kQuestions, async () => {
    const sim = await openSim();
    sim.stayOnUnload = true;
    await sim.typeProgram();
    await sim.page.close({runBeforeUnload: true});
    await sleep(300);
    assert.equal(sim.unloadQuestions, 1);
    assert.equal(sim.page.isClosed(), false, 'the page stays when the user says so');
    await sim.waitRow(6, '3 halt');

    await save(sim, 'tres');
    await waitMenuClosed(sim);
    const closed = new Promise((resolve) => sim.page.once('close', resolve));
    await sim.page.close({runBeforeUnload: true});
    await closed;
    assert.equal(sim.unloadQuestions, 1, 'no second question');
    await sim.context.close();
  });

  test('two tabs share the store: a load finds the other\'s save, a save asks to replace it',
       kTabs, async () => {
    const first = await openSim();
    const second = await openBeside(first);
    // A tab in the background gets no frames: each is brought to the front before it is used.
    const use = (sim) => sim.page.bringToFront();
    await use(first);
    await first.typeProgram();
    await save(first, 'dos');
    await waitMenuClosed(first);

    await use(second);
    await load(second, 'dos');
    await waitMenuClosed(second);
    await second.waitRow(6, '3 halt');

    await second.press('e', 'End', 'ArrowDown');
    await second.type('l');
    await second.press('Escape');
    await second.waitRow(7, '4 left');
    await use(first);
    await save(first, 'otro');  // made after the second tab started
    await waitMenuClosed(first);
    await use(second);
    await save(second, 'otro');
    await second.waitRow(14, 'Reescribir: otro');
    await second.press('s');
    await waitMenuClosed(second);

    await use(first);
    await first.page.reload();
    await first.waitRow(24, '▲');
    await load(first, 'otro');
    await waitMenuClosed(first);
    await first.waitRow(7, '4 left');
    assert.deepEqual(await listed(first), ['dos.tur (12 bytes)', 'otro.tur (16 bytes)']);
    assert.deepEqual([...first.errors, ...second.errors], []);
    await first.context.close();
  });

  test('a name with a leading dot is there after a reload', async () => {
    const sim = await openSim();
    await sim.typeProgram();
    await save(sim, '.hid');
    await waitMenuClosed(sim);
    await sim.page.reload();
    await sim.waitRow(24, '▲');
    await load(sim, '.hid');
    await waitMenuClosed(sim);
    await sim.waitRow(6, '3 halt');
    await sim.context.close();
  });

  test('an upload the File Name prompt could not name is refused; one that replaces asks first',
       kQuestions, async () => {
    const sim = await openSim();
    const file = (name) => fileOf(name, [4, 0, 0, 0]);
    // ó is the last letter the prompt types, ú the first it does not.
    const cases = [
      {name: 'año.tur', refused: '"ñ"'},
      {name: 'menú.tur', refused: '"ú"'},
      {name: 'ÑU.tur', refused: '"Ñ"'},
      {name: 'canción.tur', refused: null},
      {name: '.oculto.tur', refused: null},
    ];
    for (const {name, refused} of cases) {
      const said = await upload(sim, file(name));
      if (refused) {
        assert.match(said, new RegExp(`${refused}, which the File Name prompt cannot type`), name);
      } else {
        assert.match(said, /is in the folder/, name);
      }
    }
    const asked = answerDialogs(sim, false, true);
    const other = fileOf('canción.tur', [4, 0, 0, 0, 4, 0, 0, 0]);
    assert.match(await upload(sim, other), /not uploaded: the stored one stays/);
    assert.deepEqual(await listed(sim), ['.oculto.tur (4 bytes)', 'canción.tur (4 bytes)']);
    assert.match(await upload(sim, other), /in place of the old one/);
    assert.deepEqual(await listed(sim), ['.oculto.tur (4 bytes)', 'canción.tur (8 bytes)']);
    assert.equal(asked.length, 2);
    assert.match(asked[0], /"canción\.tur" is stored already/);
    await sim.context.close();
  });

  test('the Download list renames a stored program and deletes one after a question',
       kQuestions, async () => {
    const sim = await openSim();
    await sim.typeProgram();
    await save(sim, 'tres');
    await waitMenuClosed(sim);
    const asked = answerDialogs(sim, 'cuatro', false, true);
    const click = async (label) => {
      await openList(sim);
      await sim.page.click(`#download-list button[aria-label="${label}"]`);
    };
    await click('Rename tres.tur');
    assert.match(await status(sim, /now/), /"tres\.tur" is now "cuatro\.tur"/);
    await click('Delete cuatro.tur');  // dismissed
    await sleep(100);
    assert.deepEqual(await listed(sim), ['cuatro.tur (12 bytes)']);
    await sim.page.reload();
    await sim.waitRow(24, '▲');
    await load(sim, 'cuatro');
    await waitMenuClosed(sim);
    await sim.waitRow(6, '3 halt');
    await click('Delete cuatro.tur');
    await status(sim, /deleted/);
    await sim.page.reload();
    await sim.waitRow(24, '▲');
    await sim.page.click('#download');
    assert.match(await status(sim, /No saved files/), /No saved files yet/);
    assert.equal(asked.length, 3);
    await sim.context.close();
  });

  test('a store that never answers: the page starts after a while, saying files are not kept',
       kBeforeLoad, async () => {
    const sim = await openSim({beforeLoad: (page) => page.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = () => ({});  // a request whose events never come
      document.addEventListener('DOMContentLoaded', () => {
        const loading = document.getElementById('loading');
        window.loadingShown = loading && !loading.hidden ? loading.textContent : null;
      });
    })});
    assert.equal(await sim.page.evaluate(() => window.loadingShown), 'Loading…');
    assert.equal(await sim.page.$eval('#loading', (e) => e.hidden), true);
    assert.match(await sim.page.$eval('#store-notice', (e) => e.textContent),
                 /will not be kept.*did not answer/);
    await sim.typeProgram();
    await save(sim, 'tres');
    await waitMenuClosed(sim);
    await load(sim, 'tres');
    await waitMenuClosed(sim);
    await sim.waitRow(6, '3 halt');
    await sim.context.close();
  });

  test('the page asks the browser to keep the store, and says so where it will not (private)',
       kBeforeLoad, async () => {
    const asked = (quota) => (page) => page.evaluateOnNewDocument((quota) => {
      window.persistAsked = 0;
      Object.defineProperty(navigator, 'storage', {value: {
        persist: async () => { ++window.persistAsked; return false; },
        estimate: async () => ({quota, usage: 0}),
      }});
    }, quota);
    const cases = [
      {name: 'a private window\'s small quota', quota: 100 * 1024 * 1024, notice: true},
      {name: 'an ordinary quota', quota: 50 * 1024 * 1024 * 1024, notice: false},
    ];
    for (const c of cases) {
      const sim = await openSim({beforeLoad: asked(c.quota)});
      await sim.page.waitForFunction(() => window.persistAsked === 1);
      await sleep(100);
      const notice = await sim.page.$eval('#store-notice', (e) => (e.hidden ? '' : e.textContent));
      if (c.notice) assert.match(notice, /private window.*throws its stored files away/, c.name);
      else assert.equal(notice, '', c.name);
      await sim.context.close();
    }
  });

  test('the page loads without a failed request, and names an icon that is there',
       kRequests, async () => {
    const failed = [];
    const sim = await openSim({beforeLoad: (page) => {
      page.on('response', (r) => { if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`); });
      page.on('requestfailed', (r) => failed.push(`failed ${r.url()}`));
    }});
    // Browsers ask for /favicon.ico by themselves unless the page names its icon.
    const icon = await sim.page.evaluate(async () => {
      const link = document.querySelector('link[rel~="icon"]');
      return link ? (await fetch(link.href)).status : 'no icon named';
    });
    assert.equal(icon, 200);
    await sleep(300);
    assert.deepEqual(failed, []);
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });
});
