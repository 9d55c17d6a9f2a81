#include "tools/tur/progress.h"

#include <ostream>

namespace orv::tur {
namespace {

// Nothing for a run that is over in a blink, then a few drawings a second.
constexpr auto kFirstAfter = std::chrono::milliseconds(500);
constexpr auto kEvery = std::chrono::milliseconds(250);

}  // namespace

ProgressLine::ProgressLine(Context& context) : context_(context), enabled_(context.errIsTerminal) {
  start_ = drawnAt_ = context_.now();
}

bool ProgressLine::Due() {
  if (!enabled_) return false;
  const Clock::time_point now = context_.now();
  return now - start_ >= kFirstAfter && now - drawnAt_ >= kEvery;
}

void ProgressLine::Draw(std::string_view text) {
  // Back to the start of the line, the text, and the rest of the line cleared.
  context_.err << '\r' << text << "\033[K" << std::flush;
  drawn_ = true;
  drawnAt_ = context_.now();
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  context_.err << "\r\033[K" << std::flush;
  drawn_ = false;
}

double ProgressLine::SecondsSinceDrawn() const {
  return std::chrono::duration<double>(context_.now() - drawnAt_).count();
}

std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace orv::tur
