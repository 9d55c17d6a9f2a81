// A line on standard error that tells how far a long piece of work has come: drawn only on a
// terminal, only once the work has gone on for a moment, a few times a second, and wiped when the
// work ends, so that it never stays in the way of what is printed after it.
#pragma once

#include <string>
#include <string_view>

#include "tools/tur/context.h"

namespace orv::tur {

class ProgressLine {
 public:
  explicit ProgressLine(Context& context);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether a new text would be drawn now: cheap enough to ask often.
  bool Due();
  // Draws `text` in place of the last one. Only call it when Due() said so.
  void Draw(std::string_view text);
  // Takes the line away, if one was drawn.
  void Clear();
  // Seconds since the last drawing, or since the start.
  double SecondsSinceDrawn() const;

 private:
  Context& context_;
  bool enabled_;
  bool drawn_ = false;
  Clock::time_point start_, drawnAt_;
};

// "1 234 567 890": the thousands apart, as a long count reads best.
std::string Grouped(uint64_t n);

}  // namespace orv::tur
