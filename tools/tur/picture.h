// A run as a space-time diagram: the tape at evenly spaced steps, one row below the other, time
// growing downwards, each symbol in a colour of its own and the head's cell marked.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/core/program.h"
#include "tools/tur/grading.h"

namespace orv::tur {

// The default and the limits of the rows a picture may have. Each row keeps a whole tape while the
// run goes on (about 1 KB), so the limit bounds the memory too.
constexpr int kDefaultPictureRows = 2000;
constexpr int kMinPictureRows = 2;
constexpr int kMaxPictureRows = 20000;

// The tape after `step` steps, and where the head stood then.
struct TapeRow {
  uint64_t step = 0;
  int16_t head = kStartHead;
  Tape tape{};
};

// The rows of a diagram, sampled evenly over a run of any length in memory bounded by the number
// of rows. Row i shows the tape after i * stepsPerRow() steps; when the rows run out, every other
// row is dropped and the steps per row double, so the rows stay evenly spaced over the whole run.
// The first row (the tape before the run) stays, and the last one is the tape where the run ended,
// which may lie closer to the row above it than the steps per row.
class SpaceTime {
 public:
  explicit SpaceTime(int maxRows = kDefaultPictureRows);

  // The step whose tape the next sampled row shows.
  uint64_t NextRowStep() const { return rows_.size() * stepsPerRow_; }
  // The state after NextRowStep() steps.
  void AddRow(const MachineRun& state);
  // The state where the run ended, after `step` steps (no fewer than the last row's).
  void AddLastRow(uint64_t step, const MachineRun& state);
  // Forgets the rows after `step`, for a run that turned out to end before the last of them.
  void DropRowsAfter(uint64_t step);

  const std::vector<TapeRow>& rows() const { return rows_; }
  uint64_t stepsPerRow() const { return stepsPerRow_; }

 private:
  std::size_t sampled_;  // how many sampled rows fit, the last row aside
  uint64_t stepsPerRow_ = 1;
  std::vector<TapeRow> rows_;
};

// --- The image ---

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The palette of every picture: white for the blank, black for the head's marker, then the
// symbols' colours, colour-blind-safe: Okabe and Ito's seven, then ten of Paul Tol's.
constexpr int kBlankColour = 0;
constexpr int kHeadColour = 1;
constexpr int kSymbolColours = 17;
using Palette = std::array<Rgb, 2 + kSymbolColours>;
const Palette& PicturePalette();

// The palette index of a symbol. The map is fixed by the symbol's code, so a symbol has the same
// colour in every picture: the digits 0 to 9 have the first ten symbol colours, and codes that lie
// a multiple of 17 apart share one.
int SymbolColour(uint8_t symbol);

// How many pixels a cell is wide and a row is tall; zero chooses by the picture's size.
struct PictureScale {
  int cellWidth = 0;
  int rowHeight = 0;
};

// An image in the colours of the palette, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // palette indices
  int firstCell = 1;            // the tape cell of the first column
  int lastCell = 1;
  int cellWidth = 1;
  int rowHeight = 1;
  std::array<bool, 256> shown{};  // the symbols some drawn cell holds, the blank among them
};

// The blank cells drawn beyond the outermost cell that holds a symbol or the head in some row.
constexpr int kPictureMargin = 2;

// Draws the rows: one column of cells from the leftmost to the rightmost cell that holds a symbol
// or the head in any row, with a margin of blank cells either side as far as the tape goes. The
// head's cell is marked by a black stripe down the middle third of the cell (the whole cell when it
// is one or two pixels wide). Unless `scale` says otherwise, small pictures are enlarged so that
// they are about 400 pixels wide and tall, and a tall one is drawn half as wide as it is tall (up
// to 1200 pixels): a cell is that width / columns pixels wide, from 1 to 16, and a row 400 / rows
// pixels tall, from 1 to the cell's width. No rows make an empty picture.
Picture DrawSpaceTime(const SpaceTime& spaceTime, PictureScale scale = {});

}  // namespace orv::tur
