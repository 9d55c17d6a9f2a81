// The 80 x 25 text page as text in the page: 25 rows of 80 cells, each cell a span with the glyph of
// its byte and classes for its colours, so that a screen reader can read it, a user can select and
// copy it, and tests read exactly what is shown. Only the cells that changed are touched.

export const kCols = 80;
export const kRows = 25;
const kCells = kCols * kRows;

// Bits 0-3 the foreground, 4-6 the background, 7 blink.
const kClassOf = Array.from({length: 256}, (_, attr) =>
  `f${attr & 15} b${(attr >> 4) & 7}` + (attr & 0x80 ? ' blink' : ''));

export class TextScreen {
  constructor(element) {
    this.element = element;
    // The 256 characters of code page 437 by byte, from the program's own table once it is loaded.
    this.glyphs = null;
    this.cells = [];
    this.texts = [];
    this.shown = new Uint8Array(2 * kCells);
    this.valid = false;
    this.cursorCell = -1;
    this.onFirstFrame = null;
    const rows = [];
    for (let y = 0; y < kRows; ++y) {
      const row = document.createElement('div');
      row.className = 'row';
      for (let x = 0; x < kCols; ++x) {
        const cell = document.createElement('span');
        const text = document.createTextNode(' ');
        cell.appendChild(text);
        cell.className = kClassOf[0x07];
        row.appendChild(cell);
        this.cells.push(cell);
        this.texts.push(text);
      }
      rows.push(row);
    }
    element.replaceChildren(...rows);
  }

  // `page` holds 2000 (character, attribute) pairs from `offset` on; the cursor is 1-based.
  present(page, offset, cursorX, cursorY, cursorVisible) {
    const shown = this.shown;
    for (let i = 0; i < kCells; ++i) {
      const ch = page[offset + 2 * i];
      const attr = page[offset + 2 * i + 1];
      if (this.valid && shown[2 * i] === ch && shown[2 * i + 1] === attr) continue;
      if (!this.valid || shown[2 * i] !== ch) this.texts[i].nodeValue = this.glyphs[ch];
      if (!this.valid || shown[2 * i + 1] !== attr) this.cells[i].className = kClassOf[attr];
      shown[2 * i] = ch;
      shown[2 * i + 1] = attr;
    }
    this.valid = true;
    this.showCursor(cursorVisible ? (cursorY - 1) * kCols + (cursorX - 1) : -1);
    if (this.onFirstFrame) {
      const report = this.onFirstFrame;
      this.onFirstFrame = null;
      report();
    }
  }

  // The cursor is a class of its own on one cell, added after the cell's colours.
  showCursor(index) {
    const at = index >= 0 && index < kCells ? index : -1;
    if (at === this.cursorCell && (at < 0 || this.cells[at].classList.contains('cursor'))) return;
    if (this.cursorCell >= 0) this.cells[this.cursorCell].classList.remove('cursor');
    if (at >= 0) this.cells[at].classList.add('cursor');
    this.cursorCell = at;
  }

  // The rows as text, as a reader or a copy sees them.
  rowText(y) {
    return this.texts.slice((y - 1) * kCols, y * kCols).map((t) => t.nodeValue).join('');
  }
}
