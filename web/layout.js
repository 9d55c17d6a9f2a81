// The screen's place in the window: the 80 x 25 page fitted to the window's size, and on a phone
// or in a small window the narrow look, where the screen scrolls and the view follows what the
// user is working on.
import {kCols, kRows} from './screen.js';
import {screen, screenElement} from './state.js';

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
export function fitScreen() {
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
export const touchDevice =
    matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;

// The narrowest cell, in whole pixels, whose text is readable, for the glyphs' advance per pixel
// of font size.
function readableCellWidth(advance) { return Math.ceil(kReadablePx * advance - 1e-9); }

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
export function followInView(page, offset, cursorX, cursorY, cursorVisible) {
  if (!document.documentElement.classList.contains('narrow')) return;
  const cells = cellsToFollow(page, offset, cursorX, cursorY, cursorVisible);
  if (!cells || String(cells) === followed) return;
  followed = String(cells);
  // The end first, then the start, so that a label wider than the view shows its beginning.
  for (const at of [cells[1], cells[0]]) {
    screen.cells[at].scrollIntoView({block: 'nearest', inline: 'nearest'});
  }
}
