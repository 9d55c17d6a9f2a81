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

// The room the page's buttons take below the screen depends on the width they are given (they
// wrap), so the width is found from the window alone and the buttons measured at that width,
// narrower while the whole no longer fits: never from the size the page had before.
function fitScreen() {
  const {advance, rowHeight} = measureFont();
  const below = document.getElementById('below');
  // The page's buttons stay in the window under the screen; the help and the exercises below them
  // may need the page scrolled (measuring them too would shrink the screen without end, since
  // they grow taller as the width they are given narrows).
  const bar = document.getElementById('bar');
  const spaceX = document.documentElement.clientWidth - 16;
  let cellWidth = Math.max(4, Math.floor(spaceX / kCols));
  if (isNarrow(cellWidth, advance)) {
    // Too narrow for the whole screen at a readable size: it keeps that size and scrolls.
    cellWidth = readableCellWidth(advance);
    below.style.maxWidth = cellWidth * kCols + 'px';
  } else {
    for (let round = 0; round < 8; ++round) {
      below.style.maxWidth = cellWidth * kCols + 'px';
      const spaceY = window.innerHeight - bar.getBoundingClientRect().height - 16;
      const fits = Math.max(4, Math.floor((spaceY / kRows + 1) / rowHeight * advance));
      if (fits >= cellWidth) break;
      cellWidth = fits;
    }
  }
  const exactSize = cellWidth / advance;
  // A pixel less: the engines place the text's baseline on whole pixels, up to one off where the
  // ink's own edges fall, and a row's ink must still reach over its whole height.
  const cellHeight = Math.max(6, Math.floor(exactSize * rowHeight) - 1);
  screenElement.style.fontSize = exactSize + 'px';
  screenElement.style.lineHeight = cellHeight + 'px';
  screenElement.style.width = cellWidth * kCols + 'px';
}

// ---- A phone or a small window. Text smaller than 12 CSS pixels cannot be read: where the whole
// screen does not fit at that size, it keeps that size and scrolls in its place, and the view
// follows the cursor or the highlighted item. A touch device held landscape shows it whole.

const kReadablePx = 12;
const touchDevice = matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;

// The narrowest cell, in whole pixels, whose text is readable, for the glyphs' advance per pixel
// of font size.
function readableCellWidth(advance) {
  return Math.ceil(kReadablePx * advance - 1e-9);
}

// Whether a window whose width gives cells `cellWidth` pixels wide is too narrow to show the
// whole screen at a readable size (the page's narrow look then); never on a touch device held
// landscape, which shows it whole.
function isNarrow(cellWidth, advance) {
  const narrow = cellWidth < readableCellWidth(advance) &&
                 !(touchDevice && matchMedia('(orientation: landscape)').matches);
  document.documentElement.classList.toggle('narrow', narrow);
  return narrow;
}

// The cells the view should show, [first, last]: the cursor's; else the instruction the listing's
// marker stands by (the editor's → or the run's ►, each the only one of its glyph on the screen);
// else the highlighted item's (green on black); null for none.
const kHighlightAttr = 0x02;
const kListingMarkers = [0x1a, 0x10];
const kEntryColumns = 15;
function cellsToFollow(page, offset, cursorX, cursorY, cursorVisible) {
  if (cursorVisible) {
    const at = (cursorY - 1) * kCols + (cursorX - 1);
    return [at, at];
  }
  for (let i = 0; i < kCols * kRows; ++i) {
    if (kListingMarkers.includes(page[offset + 2 * i])) {
      return [i, Math.min(i + kEntryColumns - 1, i - (i % kCols) + kCols - 1)];
    }
  }
  const lit = (i) => page[offset + 2 * i + 1] === kHighlightAttr;
  for (let i = 0; i < kCols * kRows; ++i) {
    if (!lit(i)) continue;
    let last = i;
    while ((last + 1) % kCols !== 0 && lit(last + 1)) ++last;
    return [i, last];
  }
  return null;
}

let followed = '';
function followInView(page, offset, cursorX, cursorY, cursorVisible) {
  if (!document.documentElement.classList.contains('narrow')) return;
  const cells = cellsToFollow(page, offset, cursorX, cursorY, cursorVisible);
  if (!cells || String(cells) === followed) return;
  followed = String(cells);
  // The end first, then the start, so that a label wider than the view shows its beginning.
  for (const at of [cells[1], cells[0]]) {
    screen.cells[at].scrollIntoView({block: 'nearest', inline: 'nearest'});
  }
}

const touchKeys = document.getElementById('touch-keys');
const touchTyping = document.getElementById('touch-typing');
const helpFold = document.getElementById('help-fold');

// ---- The tone: Web Audio, which browsers allow only after the user has pressed a key.

let audio = null;
let tone = null;

function makeAudio() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!audio && Context) audio = new Context();
}

function wakeAudio() {
  makeAudio();
  if (audio && audio.state === 'suspended') audio.resume();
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
// still being kept, or while the changes of another tab come in.
let persisting = Promise.resolve();

function oneAtATime(run) {
  const done = persisting.then(run, run);
  persisting = done.catch(() => {});
  return done;
}

// The folder that holds `path` (absolute, as the program's file system names it).
function folderOf(path) {
  return path.slice(0, path.lastIndexOf('/')) || '/';
}

// The program flushes a file it writes in `folder` (or the folder itself). Only the program's
// folder is kept in the browser: a file written anywhere else would be gone at the next visit, so
// its flush fails, which the program shows as its write error, and the line beside the page says
// why.
function persist(folder) {
  if (folder && folder !== kHome) {
    say(`Only the program's folder is kept in the browser: nothing is saved in ${folder}/ ` +
        '(Archivo, Trayecto: an empty path is the program\'s folder)');
    return Promise.reject(new Error('outside the program\'s folder'));
  }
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
    tellOtherTabs();
  };
  return oneAtATime(run);
}

// ---- Other tabs of the page share the store. A tab that keeps a change tells the others, which
// bring their folder up to the store at once (and again whenever they come to the front), so a
// save under a name another tab made asks "Reescribir" as for any file, a load finds the other
// tab's saves, and no tab's keeping removes what another made.

const otherTabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel('orvelta-files') : null;

function tellOtherTabs() {
  if (otherTabs) otherTabs.postMessage('changed');
}

function takeOtherTabsChanges() {
  return oneAtATime(async () => {
    const FS = program && program.FS;
    if (!FS || !store) return;
    const stored = withoutLeftovers(await store.load());
    const here = folderFiles(FS);
    for (const [name, file] of stored) {
      if (sameFile(file, kept.get(name))) continue;
      const path = kHome + '/' + name;
      FS.writeFile(path, file.data);
      FS.chmod(path, file.mode);
      kept.set(name, file);
    }
    for (const name of [...kept.keys()]) {
      if (stored.has(name)) continue;
      // Gone from the store: another tab removed it. A file this tab has changed since stays.
      if (sameFile(here.get(name), kept.get(name))) FS.unlink(kHome + '/' + name);
      kept.delete(name);
    }
  }).catch((e) => say(`The files of other tabs could not be read: ${e.message || e}`));
}

if (otherTabs) otherTabs.onmessage = () => takeOtherTabsChanges();
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') takeOtherTabsChanges();
});

// The program's path `path` made absolute and plain, as its file system resolves it.
function absolutePath(FS, path) {
  const parts = [];
  for (const part of (path.startsWith('/') ? path : FS.cwd() + '/' + path).split('/')) {
    if (part === '..') parts.pop(); else if (part && part !== '.') parts.push(part);
  }
  return '/' + parts.join('/');
}

// A save into examples/ ends as the design has it, silently with the pull-down open; the line
// beside the page says why. Every open for writing that the file system refuses there is one.
function watchExamples(FS) {
  const open = FS.open;
  const kWriting = 0o3 | 0o100;  // O_WRONLY | O_RDWR | O_CREAT
  FS.open = function(path, flags, ...rest) {
    try {
      return open.call(this, path, flags, ...rest);
    } catch (e) {
      const writing = typeof flags === 'number' ? (flags & kWriting) !== 0 : /[wa+]/.test(flags);
      if (writing && typeof path === 'string' &&
          folderOf(absolutePath(FS, path)) === kExamples) {
        say('The examples/ folder is read-only: save the program under another path ' +
            '(Archivo, Trayecto, an empty path) to keep it');
      }
      throw e;
    }
  };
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
    followInView(heap, page, cursorX, cursorY, cursorVisible);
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

// Starts the program; with `link`, on the program that link carries.
async function start(link = null) {
  endedPanel.hidden = true;
  keyWaiter = null;
  program = null;
  // Read by the program's main once the runtime is there: the link's files are put in place then.
  const args = [];
  const instance = await window.createOrvelta({
    arguments: args,
    orvPage: pageForProgram,
    onRuntimeInitialized() {
      program = this;
      screen.glyphs = readGlyphs(this);
      prepareFiles(this.FS);
      watchExamples(this.FS);
      if (link) args.push(...openLink(this.FS, link));
      setUpExercises(this.FS, () => program);
      running = true;
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  program = instance;
  screenElement.focus();
}

// A save writes a new file beside the old one, named after it: a dot, the file's name (which always
// ends in .tur), a dot and six letters or digits. One that a save cut short left behind is dropped.
// Every name a user gives ends in .tur, so none looks like one, a name with a leading dot either.
const kLeftover = /^\..*\.tur\.[A-Za-z0-9]{6}$/i;

function withoutLeftovers(files) {
  for (const name of [...files.keys()]) if (kLeftover.test(name)) files.delete(name);
  return files;
}

async function loadKept() {
  const files = await store.load();
  const leftovers = [...files.keys()].filter((name) => kLeftover.test(name));
  if (leftovers.length) await store.commit(new Map(), leftovers).catch(() => {});
  return withoutLeftovers(files);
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

// Esc and then Tab leave the screen for the page's buttons, as code editors in web pages let the
// keyboard out: the Esc reaches the program as always, and the Tab right after it, which the
// program has no use for, moves the focus on instead. Shift+Tab stays the program's.
let escapeBefore = false;

function isLeaveKey(e) {
  if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph'].includes(e.key)) return false;
  const tab = (e.key === 'Tab' || e.code === 'Tab') && !e.shiftKey && !e.ctrlKey && !e.altKey &&
              !e.metaKey;
  const leave = escapeBefore && tab && (e.target === keysElement || e.target === screenElement);
  escapeBefore = (e.key === 'Escape' || e.code === 'Escape') && !leave;
  return leave;
}

// ---- The touch strip: each button is the key it names. The system keyboard comes up for a field
// of its own, whose typing goes to the program character by character.

function pressForProgram(key, code = key) {
  if (!running) return;
  wakeAudio();
  if (keyToProgram(key, code, 0)) wakeProgram();
}

touchKeys.hidden = !touchDevice;
if (touchDevice || document.documentElement.classList.contains('narrow')) helpFold.open = false;

touchKeys.addEventListener('pointerdown', (e) => {
  // The keyboard stays where it is: on the screen, or up for the typing field.
  if (e.target.closest('button')) e.preventDefault();
});
touchKeys.addEventListener('click', (e) => {
  const button = e.target.closest('button');
  if (!button) return;
  if (button.id === 'touch-typing-key') {
    touchTyping.focus();
    return;
  }
  pressForProgram(button.dataset.key);
  if (document.activeElement !== touchTyping) screenElement.focus();
});

touchTyping.addEventListener('input', (e) => {
  if (e.inputType === 'deleteContentBackward') {
    pressForProgram('Backspace');
  } else if (e.data) {
    for (const ch of e.data) pressForProgram(ch, '');
  }
  touchTyping.value = '';
});
// A hardware keyboard's named keys typed into the field (Enter, the arrows) go to the program too;
// its characters come as input.
touchTyping.addEventListener('keydown', (e) => {
  if (e.key.length > 1 && e.key !== 'Unidentified' && e.key !== 'Process' &&
      e.key !== 'Backspace') {
    e.preventDefault();
    pressForProgram(e.key, e.code);
  }
});

// ---- The mouse: a click or a wheel notch on a cell goes to the program as it is, with the cell;
// what it means (a menu item, the answer under it, a listing line) the program decides, as it does
// for a key.

const kClick = 1;
const kWheelUp = 2;
const kWheelDown = 3;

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
  if (isLeaveKey(e)) {
    e.preventDefault();
    (touchKeys.hidden ? uploadButton : touchKeys.querySelector('button')).focus();
    return;
  }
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

// The cell (x, y from 1) that `node` lies in, or null off the cells.
function cellOf(node) {
  const cell = node instanceof Element ? node.closest('#screen .row > span') : node.parentElement;
  if (!cell || !cell.parentElement || !cell.parentElement.classList.contains('row')) return null;
  const row = cell.parentElement;
  return {x: Array.prototype.indexOf.call(row.children, cell) + 1,
          y: Array.prototype.indexOf.call(screenElement.children, row) + 1};
}

function pointerToProgram(kind, cell) {
  if (!running || !cell) return;
  program._orv_web_pointer(kind, cell.x, cell.y);
  wakeProgram();
}

screenElement.addEventListener('click', (e) => {
  if (e.button !== 0) return;
  const selection = window.getSelection();
  if (selection && !selection.isCollapsed) return;  // the user selected text to copy
  wakeAudio();
  pointerToProgram(kClick, cellOf(e.target));
});

// A trackpad sends many small steps: a notch is this many pixels of them.
const kWheelNotchPixels = 100;
let wheelPixels = 0;

screenElement.addEventListener('wheel', (e) => {
  if (!running) return;
  e.preventDefault();
  const cell = cellOf(e.target);
  let notches = 0;
  if (e.deltaMode !== 0) {
    notches = Math.sign(e.deltaY);
  } else {
    wheelPixels += e.deltaY;
    notches = Math.trunc(wheelPixels / kWheelNotchPixels);
    wheelPixels -= notches * kWheelNotchPixels;
  }
  for (let i = 0; i < Math.abs(notches) && i < 5; ++i) {
    pointerToProgram(notches < 0 ? kWheelUp : kWheelDown, cell);
  }
}, {passive: false});

// ---- Upload and download.

// The name as the program's file-name prompt can take it: NAME.tur, at most 20 characters before
// the extension, no folder, each character one the prompt types (the program's own test, on the
// character's code page 437 byte).
function programName(name) {
  const m = /^(.+)\.tur$/i.exec(name.normalize('NFC'));
  if (!m || m[1].includes('/')) {
    return {error: `"${name}" is not a program file: its name must end in .tur`};
  }
  const glyphs = screen.glyphs || [];
  const typable = (ch) => {
    const byte = glyphs.indexOf(ch);
    return byte >= 0 && program._orv_web_field_takes(byte) !== 0;
  };
  const refused = [...m[1]].filter((ch) => !typable(ch));
  if (refused.length) {
    return {error: `"${name}" has ${[...new Set(refused)].map((ch) => `"${ch}"`).join(', ')}, ` +
                   'which the File Name prompt cannot type: rename the file first'};
  }
  if ([...m[1]].length > kLongestName) {
    return {error: `"${name}" has a name longer than the ${kLongestName} characters the ` +
                   'File Name prompt takes: rename it first'};
  }
  return {name: m[1] + '.tur'};
}

// Puts `data` into the folder under `name` and keeps it; on a refusal the folder is as it was.
async function putFile(name, data) {
  const FS = program.FS;
  const path = kHome + '/' + name;
  const before = FS.analyzePath(path).exists ? FS.readFile(path) : null;
  FS.writeFile(path, data);
  FS.chmod(path, 0o644);
  try {
    await persist();
  } catch (e) {
    if (before) FS.writeFile(path, before); else FS.unlink(path);
    throw e;
  }
}

function isStored(name) {
  return program.FS.analyzePath(kHome + '/' + name).exists;
}

async function upload(file) {
  const {name, error} = programName(file.name);
  if (error) return say(error);
  if (file.size > kLargestUpload) {
    return say(`"${file.name}" is ${file.size} bytes: a program file has at most ` +
               `${kLargestProgram} bytes (2999 instructions), so it was not put in the folder`);
  }
  const data = new Uint8Array(await file.arrayBuffer());
  const replacing = isStored(name);
  if (replacing && !window.confirm(`"${name}" is stored already. Replace it with the upload?`)) {
    return say(`"${name}" was not uploaded: the stored one stays as it was`);
  }
  try {
    await putFile(name, data);
  } catch (e) {
    return say(`"${name}" could not be kept: the browser's storage refused it (${e.message || e})`);
  }
  const base = name.slice(0, -4);
  say(`"${name}" is in the folder${replacing ? ', in place of the old one' : ''}: ` +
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

function closeDownloads() {
  downloadList.hidden = true;
  screenElement.focus();
}

function smallButton(text, label, action) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = text;
  if (label) button.setAttribute('aria-label', label);
  button.addEventListener('click', action);
  return button;
}

async function renameFile(name) {
  const answer = window.prompt(`New name for "${name}":`, name.slice(0, -4));
  if (answer === null || answer.trim() === '') return;
  const given = /\.tur$/i.test(answer.trim()) ? answer.trim() : answer.trim() + '.tur';
  const {name: to, error} = programName(given);
  if (error) return say(error);
  if (to === name) return;
  if (isStored(to) && !window.confirm(`"${to}" is stored already. Replace it with "${name}"?`)) {
    return;
  }
  const FS = program.FS;
  const from = kHome + '/' + name;
  const data = FS.readFile(from);
  try {
    await putFile(to, data);
    FS.unlink(from);
    await persist();
  } catch (e) {
    if (!FS.analyzePath(from).exists) FS.writeFile(from, data);
    return say(`"${name}" could not be renamed: the browser's storage refused it ` +
               `(${e.message || e})`);
  }
  say(`"${name}" is now "${to}"`);
  showDownloads();
}

async function deleteFile(name) {
  if (!window.confirm(`Delete "${name}" from the browser? It cannot be brought back.`)) return;
  const FS = program.FS;
  const path = kHome + '/' + name;
  const data = FS.readFile(path);
  FS.unlink(path);
  try {
    await persist();
  } catch (e) {
    FS.writeFile(path, data);
    return say(`"${name}" could not be deleted: the browser's storage refused it ` +
               `(${e.message || e})`);
  }
  say(`"${name}" was deleted`);
  showDownloads({quiet: true});
}

// The stored files, each to download, rename or delete.
function showDownloads({quiet = false} = {}) {
  const files = program ? [...folderFiles(program.FS)].filter(([name]) => !kLeftover.test(name))
                        : [];
  files.sort(([a], [b]) => a.localeCompare(b));
  downloadList.replaceChildren();
  if (files.length === 0) {
    closeDownloads();
    if (!quiet) say('No saved files yet: save a program with Archivo, Salvar');
    return;
  }
  for (const [name, file] of files) {
    const entry = document.createElement('span');
    entry.className = 'file';
    entry.append(
        smallButton(`${name} (${file.data.length} bytes)`, `Download ${name}`, () => {
          saveToDisk(name, file.data);
          say(`"${name}" downloaded`);
          closeDownloads();
        }),
        smallButton('Rename', `Rename ${name}`, () => renameFile(name)),
        smallButton('Delete', `Delete ${name}`, () => deleteFile(name)));
    downloadList.appendChild(entry);
  }
  downloadList.hidden = false;
  downloadList.querySelector('button').focus();
}

downloadButton.addEventListener('click', () => {
  if (!downloadList.hidden) return closeDownloads();
  showDownloads();
});

downloadList.addEventListener('keydown', (e) => {
  if (e.key === 'Escape') closeDownloads();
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

// ---- A program as a link. The fragment of the page's address carries it:
//   #v=1&name=NAME&prog=RECORDS[&tape=CELLS&head=N]
// RECORDS is the program's file (its 4-byte records, as Archivo, Salvar writes them) and CELLS
// the tape's 1000 cells, each compressed with raw DEFLATE and written in base64url; NAME is the
// name it goes by, N the head's cell. The tape comes only when it is not the blank tape of a
// start. Opened, the page starts with that program in the editor as unsaved changes, its files
// untouched; what the link holds is judged by the program's own loader, as a file would be.

const kLinkVersion = '1';
// The longest fragment a link of the largest program and a full tape can need, with room.
const kLongestLink = 32 * 1024;
const kTapeCells = 1000;
const kStartHead = 500;
const kLinkFolder = '/tmp/link';

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Null for text that is not base64url.
function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// At most `most` bytes of what `bytes` inflates to, and whether there was more; null when they are
// no raw DEFLATE data (cut short, or damaged). Never inflates more than it keeps.
async function inflate(bytes, most) {
  const reader = new Blob([bytes]).stream()
                     .pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let length = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
      if (length > most) {
        reader.cancel().catch(() => {});
        break;
      }
    }
  } catch {
    return null;
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return {bytes: out.subarray(0, Math.min(length, most)), more: length > most};
}

// What the fragment `hash` hands over: {program (bytes, or null when it could not be read),
// name, tape, head, notes} for the page to put in place, or null when the fragment holds no link.
async function readLink(hash) {
  if (!hash || hash.length < 2) return null;
  const params = new URLSearchParams(hash.slice(1));
  if (!params.has('prog')) return null;
  const link = {program: null, name: 'NoName', tape: null, head: kStartHead, notes: []};
  if (hash.length > kLongestLink || params.get('v') !== kLinkVersion) {
    link.notes.push(hash.length > kLongestLink ? 'the link is longer than any program needs'
                                               : 'the link is of a kind this page does not read');
    if (hash.length > kLongestLink) link.program = new Uint8Array(kLargestProgram + 4);
    return link;
  }
  const packed = fromBase64Url(params.get('prog'));
  // One record more than the loader takes is enough for it to say the program is too large.
  const program = packed && await inflate(packed, kLargestProgram + 4);
  if (program) link.program = program.bytes;
  link.givenName = params.get('name') || '';
  if (params.has('tape')) {
    const packedTape = fromBase64Url(params.get('tape'));
    const tape = packedTape && await inflate(packedTape, kTapeCells);
    const head = Number(params.get('head'));
    if (tape && !tape.more && tape.bytes.length === kTapeCells && Number.isInteger(head) &&
        head >= 1 && head <= kTapeCells) {
      link.tape = tape.bytes;
      link.head = head;
    } else {
      link.notes.push('the tape in the link is damaged, so the tape starts blank');
    }
  }
  return link;
}

// Puts the link's files where the program opens them (outside the folder the browser keeps) and
// returns the arguments that tell it to. The name is one the File Name prompt takes, or NoName.
function openLink(FS, link) {
  if (link.givenName) {
    const checked = programName(link.givenName + '.tur');
    if (checked.error) link.notes.push(checked.error); else link.name = link.givenName;
  }
  if (link.notes.length) say(`The link: ${link.notes.join('; ')}`);
  FS.mkdirTree(kLinkFolder);
  if (link.program) FS.writeFile(kLinkFolder + '/program', link.program);
  const args = ['--open', link.program ? kLinkFolder + '/program' : '', link.name];
  if (link.tape) {
    FS.writeFile(kLinkFolder + '/tape', link.tape);
    args.push(kLinkFolder + '/tape', String(link.head));
  }
  return args;
}

async function makeLink() {
  const at = program._orv_web_link_records();
  const records = program.HEAPU8.slice(at, at + program._orv_web_link_length());
  const tapeAt = program._orv_web_link_tape();
  const tape = program.HEAPU8.slice(tapeAt, tapeAt + kTapeCells);
  const head = program._orv_web_link_head();
  const name = program.UTF8ToString(program._orv_web_link_name());
  const params = new URLSearchParams({v: kLinkVersion, name, prog: toBase64Url(await deflate(records))});
  if (head !== kStartHead || tape.some((cell) => cell !== 32)) {
    params.set('tape', toBase64Url(await deflate(tape)));
    params.set('head', String(head));
  }
  const url = new URL(location.href);
  url.hash = params.toString();
  return url.href;
}

const linkButton = document.getElementById('link');
const linkOutput = document.getElementById('link-output');

linkButton.addEventListener('click', async () => {
  if (!running) return;
  const url = await makeLink();
  linkOutput.value = url;
  linkOutput.hidden = false;
  linkOutput.select();
  try {
    await navigator.clipboard.writeText(url);
    say('The link to this program is copied: whoever opens it gets the program and the tape');
  } catch {
    say('Here is the link to this program: copy it from the field');
  }
});

// ---- Step back and forward over the last run.
//
// Once a run has ended and the program waits in the menu bar, the buttons and the timeline put the
// machine at any step of that run: the program itself sets the state and draws it (as a stopped
// run is drawn), between two keys, and the next run goes on from there. The program says when the
// record cannot be gone over (a command running, the program or the tape changed since): the
// controls are off then.

const historyPanel = document.getElementById('history');
const historyBack = document.getElementById('history-back');
const historyForward = document.getElementById('history-forward');
const historyTimeline = document.getElementById('history-timeline');
const historyStep = document.getElementById('history-step');

function showHistory() {
  const last = running && program && keyWaiter ? program._orv_web_history_last() : -1;
  const usable = last >= 0;
  if (usable) historyPanel.hidden = false;
  historyBack.disabled = historyForward.disabled = historyTimeline.disabled = !usable;
  if (!usable) return;
  const at = program._orv_web_history_position();
  historyTimeline.max = String(last);
  historyTimeline.value = String(at);
  historyBack.disabled = at <= 0;
  historyForward.disabled = at >= last;
  historyStep.value = `step ${at} of ${last}`;
}

function historyGo(step) {
  if (running && program && keyWaiter) program._orv_web_history_go(step);
  showHistory();
}

historyBack.addEventListener('click', () => historyGo(program._orv_web_history_position() - 1));
historyForward.addEventListener('click', () => historyGo(program._orv_web_history_position() + 1));
historyTimeline.addEventListener('input', () => historyGo(Number(historyTimeline.value)));

// Each wait for a key is a moment the record may have become usable or stopped being so; a key
// that wakes the program turns the controls off until it waits again.
{
  const waitKey = pageForProgram.waitKey;
  pageForProgram.waitKey = (resume) => {
    waitKey(resume);
    showHistory();
  };
  const ended = pageForProgram.ended;
  pageForProgram.ended = (code) => {
    ended(code);
    showHistory();
  };
}
document.addEventListener('keydown', () => queueMicrotask(showHistory), true);

// ---- Start-up.

// For whoever looks at the page from outside (the tests, a curious user): the size of the
// program's memory, one fixed block.
window.orvelta = {memoryBytes: () => (program ? program.HEAPU8.length : 0)};

showBrowserKeys();
window.addEventListener('resize', fitScreen);
fitScreen();
screenElement.focus();
screen.onFirstFrame = () => {
  document.getElementById('loading').hidden = true;
  // Making the audio costs some tens of milliseconds: done once the screen is there, suspended
  // until a key wakes it, rather than in the first key's way.
  setTimeout(makeAudio, 0);
  performance.mark('orvelta-first-present');
  requestAnimationFrame(() => performance.mark('orvelta-first-frame'));
};

// Closing or reloading the page with changes no save holds asks first, as the terminal version
// keeps such a program in a rescue file.
window.addEventListener('beforeunload', (e) => {
  if (!running || !program || !program._orv_web_unsaved()) return;
  e.preventDefault();
  e.returnValue = '';
});

function noticeStore(text) {
  storeNotice.textContent = text;
  storeNotice.hidden = false;
}

// Asks the browser to keep the store when space runs short; where it says the store goes with the
// window (a private window gets a small quota that lasts as long as it does), the page says so.
async function askToKeepStore() {
  const storage = navigator.storage;
  if (!storage || !storage.persist) return;
  const lasting = await storage.persist().catch(() => false);
  if (lasting || !storage.estimate) return;
  const {quota} = await storage.estimate().catch(() => ({}));
  if (quota && quota < kPrivateQuota) {
    noticeStore('This looks like a private window: the browser throws its stored files away ' +
                'when it closes. Download the programs you want to keep.');
  }
}
// Below this much room the browser is keeping the site's data in memory, as private windows do.
const kPrivateQuota = 120 * 1024 * 1024;

(async () => {
  const opened = await openStore();
  store = opened.store;
  if (opened.problem) {
    noticeStore('Files will not be kept after this page is closed: the browser does not allow ' +
                `this page to store them (${opened.problem}). They stay for this visit.`);
  } else {
    askToKeepStore();
  }
  kept = await loadKept().catch(() => new Map());
  const link = await readLink(location.hash).catch(() => null);
  await start(link);
})().catch((e) => say(`The program could not start: ${e.message || e}`));
