// The page around the program: starts it (orvelta.js, built from the same sources as the terminal
// version), draws its text page, hands it the keys, plays its tone, keeps its files in the browser,
// and moves files between the browser and the user's disk. This part starts the program and wires
// the others to it: the keys (keys.js), the mouse (pointer.js), the files and the tabs that share
// them (files.js), upload and download (disk.js), the program as a link (link.js), the step back
// over the last run (history.js), the tone (sound.js), and the screen's fit to the window
// (layout.js); what they share is in state.js.
import {setUpDisk} from './disk.js';
import {setUpExercises} from './exercises.js';
import {loadKept, persist, prepareFiles, setUpFiles, watchExamples} from './files.js';
import {setUpHistory} from './history.js';
import {setUpKeys, showBrowserKeys} from './keys.js';
import {fitScreen, followInView} from './layout.js';
import {openLink, readLink, setUpLink} from './link.js';
import {setUpPointer} from './pointer.js';
import {click, makeAudio, noSound, sound} from './sound.js';
import {resumeSoon, say, screen, screenElement, state} from './state.js';
import {openStore} from './store.js';

const storeNotice = document.getElementById('store-notice');
const endedPanel = document.getElementById('ended');

// ---- The program.

const pageForProgram = {
  present(heap, page, cursorX, cursorY, cursorVisible) {
    screen.present(heap, page, cursorX, cursorY, cursorVisible);
    followInView(heap, page, cursorX, cursorY, cursorVisible);
  },
  waitKey(resume) { state.keyWaiter = resume; },
  yieldTurn(resume) { resumeSoon(resume); },
  sound,
  noSound,
  click,
  persist,
  ended() {
    state.running = false;
    state.keyWaiter = null;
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
  state.keyWaiter = null;
  state.program = null;
  // Read by the program's main once the runtime is there: the link's files are put in place then.
  const args = [];
  const instance = await window.createOrvelta({
    arguments: args,
    orvPage: pageForProgram,
    onRuntimeInitialized() {
      state.program = this;
      screen.glyphs = readGlyphs(this);
      prepareFiles(this.FS);
      watchExamples(this.FS);
      if (link) args.push(...openLink(this.FS, link));
      setUpExercises(this.FS, () => state.program);
      state.running = true;
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  state.program = instance;
  screenElement.focus();
}

// ---- Each part's handlers on the page's elements; the step back also follows the program's waits.

setUpFiles();
setUpKeys();
setUpPointer();
setUpDisk();
document.getElementById('start-again').addEventListener('click', () => start());
setUpLink();
setUpHistory(pageForProgram);

// ---- Start-up.

// For whoever looks at the page from outside (the tests, a curious user): the size of the
// program's memory, one fixed block.
window.orvelta = {
  memoryBytes: () => (state.program ? state.program.HEAPU8.length : 0)
};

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
  if (!state.running || !state.program || !state.program._orv_web_unsaved()) return;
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
    noticeStore(
        'This looks like a private window: the browser throws its stored files away ' +
        'when it closes. Download the programs you want to keep.');
  }
}
// Below this much room the browser is keeping the site's data in memory, as private windows do.
const kPrivateQuota = 120 * 1024 * 1024;

(async () => {
  const opened = await openStore();
  state.store = opened.store;
  if (opened.problem) {
    noticeStore(
        'Files will not be kept after this page is closed: the browser does not allow ' +
        `this page to store them (${opened.problem}). They stay for this visit.`);
  } else {
    askToKeepStore();
  }
  state.kept = await loadKept().catch(() => new Map());
  const link = await readLink(location.hash).catch(() => null);
  await start(link);
})().catch((e) => say(`The program could not start: ${e.message || e}`));
