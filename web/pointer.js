// The mouse: a click or a wheel notch on a cell goes to the program as it is, with the cell; what
// it means (a menu item, the answer under it, a listing line) the program decides, as it does for
// a key.
import {wakeAudio} from './sound.js';
import {screenElement, state, wakeProgram} from './state.js';

const kClick = 1;
const kWheelUp = 2;
const kWheelDown = 3;

// The cell (x, y from 1) that `node` lies in, or null off the cells.
function cellOf(node) {
  const cell = node instanceof Element ? node.closest('#screen .row > span') : node.parentElement;
  if (!cell || !cell.parentElement || !cell.parentElement.classList.contains('row')) return null;
  const row = cell.parentElement;
  return {
    x: Array.prototype.indexOf.call(row.children, cell) + 1,
    y: Array.prototype.indexOf.call(screenElement.children, row) + 1
  };
}

function pointerToProgram(kind, cell) {
  if (!state.running || !cell) return;
  state.program._orv_web_pointer(kind, cell.x, cell.y);
  wakeProgram();
}

// A trackpad sends many small steps: a notch is this many pixels of them.
const kWheelNotchPixels = 100;
let wheelPixels = 0;

// Hands the screen's clicks and wheel notches to the program.
export function setUpPointer() {
  screenElement.addEventListener('click', (e) => {
    if (e.button !== 0) return;
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed) return;  // the user selected text to copy
    wakeAudio();
    pointerToProgram(kClick, cellOf(e.target));
  });

  screenElement.addEventListener('wheel', (e) => {
    if (!state.running) return;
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
}
