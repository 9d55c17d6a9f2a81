// The page around the program: starts it (orvelta.js, built from the same sources as the terminal
// version), draws its text page, hands it the keys, plays its tone, keeps its files in the browser,
// and moves files between the browser and the user's disk.
import {kCols, kRows, TextScreen} from './screen.js';
import {openStore} from './store.js';

// The folder the program starts in and the browser keeps; the examples lie read-only below it.
const kHome = '/home/web_user';
const kExamples = kHome + '/examples';
// The largest program file is 2999 records of 4 bytes. An upload a little larger still goes in, so
// that the loader refuses it with its own message, as the terminal version does; anything far
// larger is refused at once.
const kLargestProgram = 2999 * 4;
const kLargestUpload = 16 * 1024;
// The file-name prompt takes names of up to 20 characters.
const kLongestName = 20;

const screenElement = document.getElementById('screen');
const keysElement = document.getElementById('keys');
const statusLine = document.getElementById('status');
const storeNotice = document.getElementById('store-notice');
const endedPanel = document.getElementById('ended');
const uploadButton = document.getElementById('upload');
const uploadInput = document.getElementById('upload-file');
const downloadButton = document.getElementById('download');
const downloadList = document.getElementById('download-list');

const screen = new TextScreen(screenElement);

let store = null;
let kept = new Map();  // the files as the store holds them now: name -> {data, mode}
let program = null;    // the running instance of the program, once it has started
let keyWaiter = null;  // resumes the program when it waits for a key
let running = false;

function say(text) {
  statusLine.textContent = text;
}

// ---- The screen's size: the 80:25 page as large as the window allows. Each cell is a whole
// number of pixels wide and high, so that the cells' backgrounds meet without seams: the font size
// is the one whose advance is that width, and each row's height is set to match, no taller than
// the box-drawing glyphs, so that their vertical lines join from row to row in every engine.

// Per pixel of font size: the advance of a cell, and the tallest row whose box-drawing glyphs
// still reach its top and its bottom. A row's text sits in the middle of the row; the box glyphs'
// ink reaches inkAscent above the baseline and inkDescent below it, the font's own box ascent and
// descent, so a row of height h keeps the ink over its top while h <= 2 inkAscent + descent -
// ascent, and over its bottom while h <= 2 inkDescent + ascent - descent. Where the browser
// cannot measure the ink, the font's normal line height.
function measureFont() {
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;' +
                        'font-size:100px;line-height:normal';
  probe.textContent = '\u2588'.repeat(kCols);
  screenElement.appendChild(probe);
  const box = probe.getBoundingClientRect();
  probe.remove();
  const advance = box.width / kCols / 100;
  let rowHeight = box.height / 100;
  const context = document.createElement('canvas').getContext('2d');
  if (context) {
    context.font = `100px ${getComputedStyle(screenElement).fontFamily}`;
    const m = context.measureText('\u2551\u2502');
    const inkAscent = m.actualBoundingBoxAscent;
    const inkDescent = m.actualBoundingBoxDescent;
    const ascent = m.fontBoundingBoxAscent ?? inkAscent;
    const descent = m.fontBoundingBoxDescent ?? inkDescent;
    const fits = Math.min(2 * inkAscent + descent - ascent, 2 * inkDescent + ascent - descent);
    if (fits > 0) rowHeight = Math.min(rowHeight, fits / 100);
  }
  return {advance, rowHeight};
}

// The room below the screen depends on the width it is given (its text wraps), so the width is
// found from the window alone and the text below measured at that width, narrower while the whole
// no longer fits: never from the size the page had before.
function fitScreen() {
  const {advance, rowHeight} = measureFont();
  const below = document.getElementById('below');
  const spaceX = document.documentElement.clientWidth - 16;
  let cellWidth = Math.max(4, Math.floor(spaceX / kCols));
  for (let round = 0; round < 8; ++round) {
    below.style.maxWidth = cellWidth * kCols + 'px';
    const spaceY = window.innerHeight - below.getBoundingClientRect().height - 16;
    const fits = Math.max(4, Math.floor((spaceY / kRows + 1) / rowHeight * advance));
    if (fits >= cellWidth) break;
    cellWidth = fits;
  }
  const exactSize = cellWidth / advance;
  // A pixel less: the engines place the text's baseline on whole pixels, up to one off where the
  // ink's own edges fall, and a row's ink must still reach over its whole height.
  const cellHeight = Math.max(6, Math.floor(exactSize * rowHeight) - 1);
  screenElement.style.fontSize = exactSize + 'px';
  screenElement.style.lineHeight = cellHeight + 'px';
  screenElement.style.width = cellWidth * kCols + 'px';
}

// ---- The tone: Web Audio, which browsers allow only after the user has pressed a key.

let audio = null;
let tone = null;

function wakeAudio() {
  if (!audio) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
  }
  if (audio.state === 'suspended') audio.resume();
}

function sound(hz) {
  if (!audio || tone) return;
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = hz;
  gain.gain.value = 0.06;
  oscillator.connect(gain).connect(audio.destination);
  oscillator.start();
  tone = {oscillator, gain};
}

// The short beep of a full keyboard buffer: a tone of its own that ends by itself, so it neither
// waits nor stops the speaker's.
function click() {
  if (!audio) return;
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = 750;
  gain.gain.value = 0.04;
  oscillator.connect(gain).connect(audio.destination);
  oscillator.start();
  oscillator.stop(audio.currentTime + 0.04);
  oscillator.onended = () => {
    oscillator.disconnect();
    gain.disconnect();
  };
}

function noSound() {
  if (!tone) return;
  tone.oscillator.stop();
  tone.oscillator.disconnect();
  tone.gain.disconnect();
  tone = null;
}

// ---- Giving the program its turns back: a message to ourselves resumes it in a task of its own,
// after the browser has painted and handled the input that came meanwhile.

const resumeChannel = new MessageChannel();
const resumeQueue = [];
resumeChannel.port1.onmessage = () => {
  const resume = resumeQueue.shift();
  if (resume) resume();
};

function resumeSoon(resume) {
  resumeQueue.push(resume);
  resumeChannel.port2.postMessage(0);
}

// ---- Files: the program's folder in the program's own file system, and the store behind it.

function folderFiles(FS) {
  const files = new Map();
  for (const name of FS.readdir(kHome)) {
    const path = kHome + '/' + name;
    const stat = FS.stat(path);
    if (FS.isFile(stat.mode)) files.set(name, {data: FS.readFile(path), mode: stat.mode & 0o777});
  }
  return files;
}

function sameFile(a, b) {
  if (!a || !b || a.mode !== b.mode || a.data.length !== b.data.length) return false;
  return a.data.every((byte, i) => byte === b.data[i]);
}

// Brings the store up to the folder as it is now. One at a time: a save may come while an upload is
// still being kept.
let persisting = Promise.resolve();

function persist() {
  const FS = program && program.FS;
  const run = async () => {
    if (!FS) return;
    const files = folderFiles(FS);
    const puts = new Map();
    for (const [name, file] of files) {
      if (!sameFile(file, kept.get(name))) puts.set(name, file);
    }
    const removals = [...kept.keys()].filter((name) => !files.has(name));
    if (puts.size === 0 && removals.length === 0) return;
    await store.commit(puts, removals);
    for (const [name, file] of puts) kept.set(name, file);
    for (const name of removals) kept.delete(name);
  };
  const done = persisting.then(run, run);
  persisting = done.catch(() => {});
  return done;
}

// The examples are the program's to read, not to change; the kept files go back into the folder.
function prepareFiles(FS) {
  for (const name of FS.readdir(kExamples)) {
    if (name !== '.' && name !== '..') FS.chmod(kExamples + '/' + name, 0o444);
  }
  FS.chmod(kExamples, 0o555);
  for (const [name, file] of kept) {
    FS.writeFile(kHome + '/' + name, file.data);
    FS.chmod(kHome + '/' + name, file.mode);
  }
  FS.chdir(kHome);
}

// ---- The program.

const pageForProgram = {
  present(heap, page, cursorX, cursorY, cursorVisible) {
    screen.present(heap, page, cursorX, cursorY, cursorVisible);
  },
  waitKey(resume) {
    keyWaiter = resume;
  },
  yieldTurn(resume) {
    resumeSoon(resume);
  },
  sound,
  noSound,
  click,
  persist,
  ended() {
    running = false;
    keyWaiter = null;
    noSound();
    endedPanel.hidden = false;
    document.getElementById('start-again').focus();
  },
};

function readGlyphs(instance) {
  const at = instance._orv_web_glyphs() >> 2;
  return Array.from(instance.HEAPU32.subarray(at, at + 256), (cp) => String.fromCodePoint(cp));
}

async function start() {
  endedPanel.hidden = true;
  keyWaiter = null;
  program = null;
  const instance = await window.createOrvelta({
    orvPage: pageForProgram,
    onRuntimeInitialized() {
      program = this;
      screen.glyphs = readGlyphs(this);
      prepareFiles(this.FS);
      running = true;
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  program = instance;
  screenElement.focus();
}

// The files left by a save that was cut short (their names start with a dot) are dropped.
async function loadKept() {
  const files = await store.load();
  const leftovers = [...files.keys()].filter((name) => name.startsWith('.'));
  for (const name of leftovers) files.delete(name);
  if (leftovers.length) await store.commit(new Map(), leftovers).catch(() => {});
  return files;
}

// ---- Keys.

// The bits of console/web/browser_keys.h: Shift, Alt, Ctrl as the PC counts them, then AltGr and
// Meta.
function modifiersOf(e) {
  return (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) |
         (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0) | (e.metaKey ? 16 : 0);
}

// Ctrl+C and Ctrl+Ins copy the text selected on the page, as they do everywhere in the browser.
function isCopy(e) {
  if (!e.ctrlKey || (e.key !== 'c' && e.key !== 'C' && e.key !== 'Insert')) return false;
  const selection = window.getSelection();
  return selection && !selection.isCollapsed;
}

// Keys typed into the buttons and fields beside the page are theirs.
function isForControl(e) {
  const t = e.target;
  return t !== screenElement && t instanceof Element && t.closest('button, input, select, a');
}

const encoder = new TextEncoder();
const kKeyNameBytes = 32;

// Hands one key to the program, which may be in the middle of a wait: its names go into a buffer
// the program keeps for them.
function keyToProgram(key, code, modifiers) {
  const k = encoder.encode(key + '\0');
  const c = encoder.encode(code + '\0');
  if (k.length > kKeyNameBytes || c.length > kKeyNameBytes) return false;  // no PC key's name
  const at = program._orv_web_key_names();
  program.HEAPU8.set(k, at);
  program.HEAPU8.set(c, at + kKeyNameBytes);
  return program._orv_web_key(modifiers) !== 0;
}

function wakeProgram() {
  if (keyWaiter) {
    const resume = keyWaiter;
    keyWaiter = null;
    resumeSoon(resume);
  }
}

// A dead key (´ ¨ ` ^ ~ on many layouts) only starts a letter: the browser composes the letter
// with the next key and types it into the editable element that has the focus, while that key's
// own keydown may still name the plain letter. So after a dead key, and while a composition lasts,
// the keys are left to the keyboard element, and what it receives is the text.
let afterDeadKey = false;

function isComposingKey(e) {
  return e.isComposing || e.key === 'Dead' || e.key === 'Process' || e.keyCode === 229;
}

window.addEventListener('keydown', (e) => {
  if (!running || isForControl(e) || isCopy(e)) return;
  if (isComposingKey(e)) {
    afterDeadKey = e.key === 'Dead';
    return;
  }
  if (afterDeadKey) {
    afterDeadKey = false;
    if ([...e.key].length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) return;
  }
  wakeAudio();
  if (!keyToProgram(e.key, e.code, modifiersOf(e))) return;
  e.preventDefault();
  e.stopPropagation();
  wakeProgram();
}, true);

// The text the browser typed into the keyboard element (a composed letter, or a dead key's mark
// with a letter it does not compose with) goes to the program a character at a time, as if each
// had its own key; the element is left empty again.
function textToProgram() {
  const text = keysElement.value;
  keysElement.value = '';
  if (!running || !text) return;
  wakeAudio();
  let taken = false;
  for (const ch of text) taken = keyToProgram(ch, '', 0) || taken;
  if (taken) wakeProgram();
}

keysElement.addEventListener('input', (e) => {
  if (!e.isComposing) textToProgram();
});
keysElement.addEventListener('compositionend', textToProgram);

// The screen passes the keyboard focus on to the keyboard element, however it got it; but not
// while the mouse is pressed on it, nor when the press selected some of its text, which would be
// lost (the keys reach the program from the screen too, and the next click hands them on).
let pressingScreen = false;

function keysFromScreen() {
  const selection = window.getSelection();
  if (pressingScreen || (selection && !selection.isCollapsed)) return;
  keysElement.focus({preventScroll: true});
}

screenElement.addEventListener('focus', keysFromScreen);
screenElement.addEventListener('mousedown', () => {
  pressingScreen = true;
  screenElement.focus();
});
window.addEventListener('mouseup', () => {
  if (!pressingScreen) return;
  pressingScreen = false;
  keysFromScreen();
});

// ---- Upload and download.

// The name as the program's file-name prompt can take it: NAME.tur, at most 20 characters before
// the extension, no folder.
function uploadName(name) {
  const m = /^(.+)\.tur$/i.exec(name);
  if (!m || m[1].includes('/') || m[1].startsWith('.')) {
    return {error: `"${name}" is not a program file: its name must end in .tur`};
  }
  const typable = (ch) => ch >= ' ' && ch <= '~' || (screen.glyphs || []).indexOf(ch) >= 128;
  if (![...m[1]].every(typable)) {
    return {error: `"${name}" has a character the File Name prompt cannot take: rename it first`};
  }
  if ([...m[1]].length > kLongestName) {
    return {error: `"${name}" has a name longer than the ${kLongestName} characters the ` +
                   'File Name prompt takes: rename it first'};
  }
  return {name: m[1] + '.tur'};
}

async function upload(file) {
  const {name, error} = uploadName(file.name);
  if (error) return say(error);
  if (file.size > kLargestUpload) {
    return say(`"${file.name}" is ${file.size} bytes: a program file has at most ` +
               `${kLargestProgram} bytes (2999 instructions), so it was not put in the folder`);
  }
  const data = new Uint8Array(await file.arrayBuffer());
  const FS = program.FS;
  const path = kHome + '/' + name;
  const before = FS.analyzePath(path).exists ? FS.readFile(path) : null;
  FS.writeFile(path, data);
  FS.chmod(path, 0o644);
  try {
    await persist();
  } catch (e) {
    if (before) FS.writeFile(path, before); else FS.unlink(path);
    return say(`"${name}" could not be kept: the browser's storage refused it (${e.message || e})`);
  }
  const base = name.slice(0, -4);
  say(`"${name}" is in the folder${before ? ', in place of the old one' : ''}: ` +
      `load it with Archivo, Cargar and the name ${base}`);
}

uploadButton.addEventListener('click', () => {
  if (running) uploadInput.click();
});

uploadInput.addEventListener('change', async () => {
  const file = uploadInput.files[0];
  uploadInput.value = '';
  if (file) await upload(file);
  screenElement.focus();
});

function saveToDisk(name, data) {
  const url = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function showDownloads() {
  const files = program ? [...folderFiles(program.FS)].filter(([name]) => !name.startsWith('.')) : [];
  files.sort(([a], [b]) => a.localeCompare(b));
  downloadList.replaceChildren();
  if (files.length === 0) {
    say('No saved files yet: save a program with Archivo, Salvar');
    return;
  }
  for (const [name, file] of files) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = `${name} (${file.data.length} bytes)`;
    button.addEventListener('click', () => {
      saveToDisk(name, file.data);
      downloadList.hidden = true;
      say(`"${name}" downloaded`);
      screenElement.focus();
    });
    downloadList.appendChild(button);
  }
  downloadList.hidden = false;
  downloadList.querySelector('button').focus();
}

downloadButton.addEventListener('click', () => {
  if (!downloadList.hidden) {
    downloadList.hidden = true;
    screenElement.focus();
    return;
  }
  showDownloads();
});

downloadList.addEventListener('keydown', (e) => {
  if (e.key === 'Escape') {
    downloadList.hidden = true;
    screenElement.focus();
  }
});

document.getElementById('start-again').addEventListener('click', () => start());

// ---- The keys each browser keeps for itself, which never reach the page: named in the help line
// for the browser at hand. The edit field has no other keys for its Ctrl+T and Ctrl+Q commands, so
// where the browser keeps those, the help says they are not available.

const kKeptEverywhere = 'Ctrl+T, Ctrl+N, Ctrl+W, Ctrl+Tab, Ctrl+PgUp, Ctrl+PgDn, F11, F12, ' +
                        'Ctrl+Shift+letter, Ctrl with + - 0 (zoom), and Ctrl+C while text is ' +
                        'selected (copy)';
const kNoOtherKeys = 'the field has no other keys for them: End and Backspace clear a field';

function browserKeys(userAgent, platform) {
  if (/Firefox\//.test(userAgent)) {
    return {browser: 'firefox', text: `Firefox keeps for itself: Ctrl+Q (on Linux, it quits ` +
            `Firefox), ${kKeptEverywhere}. So the field's Ctrl+T (delete word) and Ctrl+Q Y ` +
            `(delete to the end) are not available in Firefox: ${kNoOtherKeys}.`};
  }
  const webkit = /AppleWebKit\//.test(userAgent) && !/Chrom(e|ium)\/|Edg\//.test(userAgent);
  if (webkit && /Mac|iPhone|iPad/.test(platform)) {
    return {browser: 'safari', text: 'Safari keeps its own keys on Cmd, which the program ' +
            'never needs, and Ctrl+Tab; the field\'s Ctrl+T (delete word) and Ctrl+Q Y (delete ' +
            'to the end) work.'};
  }
  if (webkit) {
    return {browser: 'webkit', text: `GNOME Web and the other WebKit browsers keep for ` +
            `themselves: Ctrl+Q (it closes the browser), ${kKeptEverywhere}. So the field's ` +
            `Ctrl+T (delete word) and Ctrl+Q Y (delete to the end) are not available there: ` +
            `${kNoOtherKeys}.`};
  }
  return {browser: 'chromium', text: `Chrome, Chromium and Edge keep for themselves: ` +
          `${kKeptEverywhere}. So the field's Ctrl+T (delete word) does not reach the program; ` +
          `its Ctrl+Q Y (delete to the end) does.`};
}

function showBrowserKeys() {
  const {browser, text} = browserKeys(navigator.userAgent, navigator.platform || '');
  const line = document.getElementById('browser-keys');
  line.textContent = text;
  line.dataset.browser = browser;
}

// ---- Start-up.

// For whoever looks at the page from outside (the tests, a curious user): the size of the
// program's memory, one fixed block.
window.orvelta = {memoryBytes: () => (program ? program.HEAPU8.length : 0)};

showBrowserKeys();
window.addEventListener('resize', fitScreen);
fitScreen();
screenElement.focus();
screen.onFirstFrame = () => {
  performance.mark('orvelta-first-present');
  requestAnimationFrame(() => performance.mark('orvelta-first-frame'));
};

(async () => {
  const opened = await openStore();
  store = opened.store;
  if (opened.problem) {
    storeNotice.textContent = 'Files will not be kept after this page is closed: the browser ' +
                              `does not allow this page to store them (${opened.problem}). ` +
                              'They stay for this visit.';
    storeNotice.hidden = false;
  }
  kept = await loadKept().catch(() => new Map());
  await start();
})().catch((e) => say(`The program could not start: ${e.message || e}`));
