#include "tools/tur/picture.h"

#include <algorithm>

namespace orv::tur {

// --- Sampling ---

SpaceTime::SpaceTime(int maxRows)
    : sampled_(static_cast<std::size_t>(std::max(maxRows, kMinPictureRows) - 1)) {
  // One more than the sampled rows: a row is added before every other row is dropped.
  rows_.reserve(sampled_ + 1);
}

void SpaceTime::AddRow(const MachineRun& state) {
  const uint64_t step = NextRowStep();
  TapeRow& row = rows_.emplace_back();  // filled in place: a row is a whole tape
  row.step = step;
  row.head = state.head;
  row.tape = state.tape;
  if (rows_.size() <= sampled_) return;
  // Row 2i, after 2i steps per row, becomes row i after i of the doubled steps per row.
  for (std::size_t i = 1; 2 * i < rows_.size(); ++i) rows_[i] = rows_[2 * i];
  rows_.resize((rows_.size() + 1) / 2);
  stepsPerRow_ *= 2;
}

void SpaceTime::AddLastRow(uint64_t step, const MachineRun& state) {
  // A run that ends without a step after the last sampled row ends in that row's state.
  if (!rows_.empty() && rows_.back().step == step) {
    rows_.back() = {step, state.head, state.tape};
    return;
  }
  rows_.push_back({step, state.head, state.tape});
}

void SpaceTime::DropRowsAfter(uint64_t step) {
  while (!rows_.empty() && rows_.back().step > step) rows_.pop_back();
}

// --- Colours ---

const Palette& PicturePalette() {
  static constexpr Palette kPalette = {{
      {0xFF, 0xFF, 0xFF},  // the blank
      {0x00, 0x00, 0x00},  // the head
      // Okabe and Ito
      {0x56, 0xB4, 0xE9},  // sky blue
      {0xE6, 0x9F, 0x00},  // orange
      {0x00, 0x9E, 0x73},  // bluish green
      {0xD5, 0x5E, 0x00},  // vermillion
      {0x00, 0x72, 0xB2},  // blue
      {0xF0, 0xE4, 0x42},  // yellow
      {0xCC, 0x79, 0xA7},  // reddish purple
      // Paul Tol's muted scheme, without its darkest blue and its pale grey
      {0x11, 0x77, 0x33},  // green
      {0xCC, 0x66, 0x77},  // rose
      {0x88, 0xCC, 0xEE},  // cyan
      {0x44, 0xAA, 0x99},  // teal
      {0x99, 0x99, 0x33},  // olive
      {0xAA, 0x44, 0x99},  // purple
      {0xDD, 0xCC, 0x77},  // sand
      {0x88, 0x22, 0x55},  // wine
      // Paul Tol's bright scheme
      {0xEE, 0x66, 0x77},  // red
      {0x44, 0x77, 0xAA},  // blue
  }};
  return kPalette;
}

int SymbolColour(uint8_t symbol) {
  if (symbol == ' ') return kBlankColour;
  // Counted from '0', so that the digits take the first colours in order ('1' orange, '0' sky
  // blue). Codes close to each other always differ, and so do the symbols of each example.
  const int fromZero = (symbol - '0' + 17 * 3) % kSymbolColours;
  return 2 + fromZero;
}

// --- Drawing ---

namespace {

constexpr int kTargetPixels = 400;
constexpr int kMaxCellWidth = 16;
constexpr int kMaxWidePixels = 1200;  // how wide a tall run is drawn at most

struct CellRange {
  int first = TapeCapacity;
  int last = 1;
};

// The cells that hold a symbol or the head in some row, widened by the margin.
CellRange DrawnCells(const std::vector<TapeRow>& rows) {
  CellRange range;
  for (const TapeRow& row : rows) {
    range.first = std::min<int>(range.first, row.head);
    range.last = std::max<int>(range.last, row.head);
    int i = 1;
    while (i < range.first && row.tape[i] == ' ') ++i;
    range.first = std::min(range.first, i);
    int j = TapeCapacity;
    while (j > range.last && row.tape[j] == ' ') --j;
    range.last = std::max(range.last, j);
  }
  range.first = std::max(1, range.first - kPictureMargin);
  range.last = std::min(TapeCapacity, range.last + kPictureMargin);
  return range;
}

PictureScale ChosenScale(int columns, int rows, PictureScale scale) {
  if (scale.cellWidth <= 0) {
    // About 400 pixels wide, or half as wide as the picture is tall (up to 1200 pixels), so that
    // a tall, narrow run has cells wide enough to read at a glance.
    const int tall = rows * std::clamp(kTargetPixels / rows, 1, kMaxCellWidth);
    const int wide = std::clamp(tall / 2, kTargetPixels, kMaxWidePixels);
    scale.cellWidth = std::clamp(wide / columns, 1, kMaxCellWidth);
  }
  if (scale.rowHeight <= 0) scale.rowHeight = std::clamp(kTargetPixels / rows, 1, scale.cellWidth);
  return scale;
}

}  // namespace

Picture DrawSpaceTime(const SpaceTime& spaceTime, PictureScale scale) {
  const std::vector<TapeRow>& rows = spaceTime.rows();
  if (rows.empty()) return {};
  const CellRange cells = DrawnCells(rows);
  const int columns = cells.last - cells.first + 1;
  scale = ChosenScale(columns, static_cast<int>(rows.size()), scale);

  Picture p;
  p.firstCell = cells.first;
  p.lastCell = cells.last;
  p.cellWidth = scale.cellWidth;
  p.rowHeight = scale.rowHeight;
  p.width = columns * scale.cellWidth;
  p.height = static_cast<int>(rows.size()) * scale.rowHeight;
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));

  // The middle third of the head's cell, at least one pixel; all of a cell of one or two pixels.
  const int markFrom = scale.cellWidth / 3;
  const int markTo = scale.cellWidth - scale.cellWidth / 3;
  std::vector<uint8_t> line(static_cast<std::size_t>(p.width));
  uint8_t* out = p.pixels.data();
  for (const TapeRow& row : rows) {
    uint8_t* pixel = line.data();
    for (int cell = cells.first; cell <= cells.last; ++cell) {
      p.shown[row.tape[cell]] = true;
      pixel =
          std::fill_n(pixel, scale.cellWidth, static_cast<uint8_t>(SymbolColour(row.tape[cell])));
    }
    uint8_t* head = line.data() + (row.head - cells.first) * scale.cellWidth;
    std::fill(head + markFrom, head + markTo, uint8_t{kHeadColour});
    for (int y = 0; y < scale.rowHeight; ++y) out = std::copy(line.begin(), line.end(), out);
  }
  return p;
}

}  // namespace orv::tur
