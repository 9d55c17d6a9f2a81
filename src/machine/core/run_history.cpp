#include "machine/core/run_history.h"

#include <algorithm>
#include <cassert>

#include "machine/core/threaded_core.h"

namespace orv {

RunHistory::RunHistory(std::size_t checkpoints) : capacity_(std::max<std::size_t>(checkpoints, 2)) {
  marks_.reserve(capacity_);
}

RunHistory::~RunHistory() = default;

void RunHistory::Start(const ProgramTable& program, int16_t count, const MachineAt& start) {
  program_ = std::make_unique<ProgramTable>(program);
  count_ = count;
  threaded_.reset();
  marks_.clear();
  marks_.push_back({0, start});
  end_ = {0, start};
  spacing_ = kFirstSpacing;
  started_ = true;
}

void RunHistory::Reached(uint64_t step, const MachineAt& state) {
  assert(started_ && step >= end_.step);
  end_.step = step;
  end_.state = state;
  if (step < marks_.back().step + spacing_) return;
  if (marks_.size() == capacity_) Thin();
  marks_.push_back(end_);
}

// Every other checkpoint goes, the start stays: the ones left are twice as far apart, and the
// next ones are taken as far apart as those on average. (Checkpoints come only as often as the
// run reports: a spacing that merely doubled would stay below a long batch, and the thinning
// would then keep halving the early part of the run while the late part stayed dense.)
void RunHistory::Thin() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < marks_.size(); i += 2) marks_[kept++] = marks_[i];
  marks_.resize(kept);
  const uint64_t average = kept > 1 ? marks_.back().step / (kept - 1) : 0;
  spacing_ = std::max(spacing_ * 2, average);
}

uint64_t RunHistory::LongestReplay() const {
  uint64_t longest = end_.step - marks_.back().step;
  for (std::size_t i = 1; i < marks_.size(); ++i) {
    longest = std::max(longest, marks_[i].step - marks_[i - 1].step);
  }
  return longest;
}

MachineAt RunHistory::At(uint64_t step) {
  assert(started_ && step <= end_.step);
  if (step == end_.step) return end_.state;
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), step,
                                      [](uint64_t s, const Mark& m) { return s < m.step; });
  const Mark& from = *std::prev(after);
  MachineAt at = from.state;
  if (!threaded_) threaded_ = std::make_unique<ThreadedProgram>(*program_, count_);
  CoreRun run;
  run.pc = at.pc;
  run.head = at.head;
  run.budget = step - from.step;
  // The run went on past `step`, so the replay cannot stop before it.
  [[maybe_unused]] const CoreStop stop =
      RunThreaded<CoreMode{.budget = true}>(*threaded_, at.tape, run);
  assert(stop == CoreStop::kBudget && run.steps == step - from.step);
  at.pc = run.pc;
  at.head = run.head;
  return at;
}

void RunHistory::DropAfter(uint64_t step) { GoOnFrom(step, At(step)); }

void RunHistory::GoOnFrom(uint64_t step, const MachineAt& state) {
  assert(started_ && step <= end_.step);
  end_.state = state;
  end_.step = step;
  while (marks_.back().step > step) marks_.pop_back();
  threaded_.reset();
}

}  // namespace orv
