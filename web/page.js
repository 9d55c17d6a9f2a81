// The page around the program: starts it (orvelta.js, built from the same sources as the terminal
// version), draws its text page, hands it the keys, plays its tone, keeps its files in the browser,
// and moves files between the browser and the user's disk.
import {kCols, kRows, TextScreen} from './screen.js';
import {setUpExercises} from './exercises.js';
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
// is the one whose advance is that width, and each row's height is set to match.

function fitScreen() {
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;' +
                        'font-size:100px;line-height:normal';
  probe.textContent = '\u2588'.repeat(kCols);
  screenElement.appendChild(probe);
  const box = probe.getBoundingClientRect();
  probe.remove();
  const advance = box.width / kCols / 100;  // per pixel of font size
  const lineHeight = box.height / 100;
  const below = document.getElementById('below').getBoundingClientRect().height;
  const spaceX = document.documentElement.clientWidth - 16;
  const spaceY = window.innerHeight - below - 16;
  const fontSize = Math.min(spaceX / (kCols * advance), spaceY / (kRows * lineHeight));
  const cellWidth = Math.max(4, Math.floor(fontSize * advance));
  const exactSize = cellWidth / advance;
  const cellHeight = Math.max(6, Math.floor(exactSize * lineHeight));
  screenElement.style.fontSize = exactSize + 'px';
  screenElement.style.lineHeight = cellHeight + 'px';
  screenElement.style.width = cellWidth * kCols + 'px';
  document.getElementById('below').style.maxWidth = cellWidth * kCols + 'px';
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
      setUpExercises(this.FS, () => program);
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

window.addEventListener('keydown', (e) => {
  if (!running || e.isComposing || isForControl(e) || isCopy(e)) return;
  wakeAudio();
  if (!keyToProgram(e.key, e.code, modifiersOf(e))) return;
  e.preventDefault();
  e.stopPropagation();
  if (keyWaiter) {
    const resume = keyWaiter;
    keyWaiter = null;
    resumeSoon(resume);
  }
}, true);

screenElement.addEventListener('mousedown', () => screenElement.focus());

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

// ---- Start-up.

// For whoever looks at the page from outside (the tests, a curious user): the size of the
// program's memory, one fixed block.
window.orvelta = {memoryBytes: () => (program ? program.HEAPU8.length : 0)};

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
