// The keys: the keyboard's keys and the text it types handed to the program as the PC's keys, the
// touch strip with the keys a touch keyboard lacks and the field that brings up the system
// keyboard, the way the keyboard leaves the screen and comes back, and the keys each browser keeps
// for itself.
import {touchDevice} from './layout.js';
import {wakeAudio} from './sound.js';
import {screenElement, state, wakeProgram} from './state.js';

const keysElement = document.getElementById('keys');
const uploadButton = document.getElementById('upload');
const touchKeys = document.getElementById('touch-keys');
const touchTyping = document.getElementById('touch-typing');
const helpFold = document.getElementById('help-fold');

// ---- The keyboard.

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
  const at = state.program._orv_web_key_names();
  state.program.HEAPU8.set(k, at);
  state.program.HEAPU8.set(c, at + kKeyNameBytes);
  return state.program._orv_web_key(modifiers) !== 0;
}

// Esc and then Tab leave the screen for the page's buttons, as code editors in web pages let the
// keyboard out: the Esc reaches the program as always, and the Tab right after it, which the
// program has no use for, moves the focus on instead. Shift+Tab stays the program's.
let escapeBefore = false;

function isLeaveKey(e) {
  if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph'].includes(e.key)) return false;
  const tab =
      (e.key === 'Tab' || e.code === 'Tab') && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey;
  const leave = escapeBefore && tab && (e.target === keysElement || e.target === screenElement);
  escapeBefore = (e.key === 'Escape' || e.code === 'Escape') && !leave;
  return leave;
}

// ---- The touch strip: each button is the key it names. The system keyboard comes up for a field
// of its own, whose typing goes to the program character by character.

function pressForProgram(key, code = key) {
  if (!state.running) return;
  wakeAudio();
  if (keyToProgram(key, code, 0)) wakeProgram();
}

// A dead key (´ ¨ ` ^ ~ on many layouts) only starts a letter: the browser composes the letter
// with the next key and types it into the editable element that has the focus, while that key's
// own keydown may still name the plain letter. So after a dead key, and while a composition lasts,
// the keys are left to the keyboard element, and what it receives is the text.
let afterDeadKey = false;

function isComposingKey(e) {
  return e.isComposing || e.key === 'Dead' || e.key === 'Process' || e.keyCode === 229;
}

// The text the browser typed into the keyboard element (a composed letter, or a dead key's mark
// with a letter it does not compose with) goes to the program a character at a time, as if each
// had its own key; the element is left empty again.
function textToProgram() {
  const text = keysElement.value;
  keysElement.value = '';
  if (!state.running || !text) return;
  wakeAudio();
  let taken = false;
  for (const ch of text) taken = keyToProgram(ch, '', 0) || taken;
  if (taken) wakeProgram();
}

// The screen passes the keyboard focus on to the keyboard element, however it got it; but not
// while the mouse is pressed on it, nor when the press selected some of its text, which would be
// lost (the keys reach the program from the screen too, and the next click hands them on).
let pressingScreen = false;

function keysFromScreen() {
  const selection = window.getSelection();
  if (pressingScreen || (selection && !selection.isCollapsed)) return;
  keysElement.focus({preventScroll: true});
}

// ---- The keys each browser keeps for itself, which never reach the page: named in the help line
// for the browser at hand. The edit field has no other keys for its Ctrl+T and Ctrl+Q commands, so
// where the browser keeps those, the help says they are not available.

const kKeptEverywhere = 'Ctrl+T, Ctrl+N, Ctrl+W, Ctrl+Tab, Ctrl+PgUp, Ctrl+PgDn, F11, F12, ' +
    'Ctrl+Shift+letter, Ctrl with + - 0 (zoom), and Ctrl+C while text is ' +
    'selected (copy)';
const kNoOtherKeys = 'the field has no other keys for them: End and Backspace clear a field';

function browserKeys(userAgent, platform) {
  if (/Firefox\//.test(userAgent)) {
    return {
      browser: 'firefox',
      text: `Firefox keeps for itself: Ctrl+Q (on Linux, it quits ` +
          `Firefox), ${kKeptEverywhere}. So the field's Ctrl+T (delete word) and Ctrl+Q Y ` +
          `(delete to the end) are not available in Firefox: ${kNoOtherKeys}.`
    };
  }
  const webkit = /AppleWebKit\//.test(userAgent) && !/Chrom(e|ium)\/|Edg\//.test(userAgent);
  if (webkit && /Mac|iPhone|iPad/.test(platform)) {
    return {
      browser: 'safari',
      text: 'Safari keeps its own keys on Cmd, which the program ' +
          'never needs, and Ctrl+Tab; the field\'s Ctrl+T (delete word) and Ctrl+Q Y (delete ' +
          'to the end) work.'
    };
  }
  if (webkit) {
    return {
      browser: 'webkit',
      text: `GNOME Web and the other WebKit browsers keep for ` +
          `themselves: Ctrl+Q (it closes the browser), ${kKeptEverywhere}. So the field's ` +
          `Ctrl+T (delete word) and Ctrl+Q Y (delete to the end) are not available there: ` +
          `${kNoOtherKeys}.`
    };
  }
  return {
    browser: 'chromium',
    text: `Chrome, Chromium and Edge keep for themselves: ` +
        `${kKeptEverywhere}. So the field's Ctrl+T (delete word) does not reach the program; ` +
        `its Ctrl+Q Y (delete to the end) does.`
  };
}

export function showBrowserKeys() {
  const {browser, text} = browserKeys(navigator.userAgent, navigator.platform || '');
  const line = document.getElementById('browser-keys');
  line.textContent = text;
  line.dataset.browser = browser;
}

// Hands the keyboard, the touch strip and the typing field to the program.
export function setUpKeys() {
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
  // A hardware keyboard's named keys typed into the field (Enter, the arrows) go to the program
  // too; its characters come as input.
  touchTyping.addEventListener('keydown', (e) => {
    if (e.key.length > 1 && e.key !== 'Unidentified' && e.key !== 'Process' &&
        e.key !== 'Backspace') {
      e.preventDefault();
      pressForProgram(e.key, e.code);
    }
  });

  window.addEventListener('keydown', (e) => {
    if (isLeaveKey(e)) {
      e.preventDefault();
      (touchKeys.hidden ? uploadButton : touchKeys.querySelector('button')).focus();
      return;
    }
    if (!state.running || isForControl(e) || isCopy(e)) return;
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

  keysElement.addEventListener('input', (e) => {
    if (!e.isComposing) textToProgram();
  });
  keysElement.addEventListener('compositionend', textToProgram);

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
}
