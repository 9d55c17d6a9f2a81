// A run that can step back: the machine at any step of the last run, from checkpoints of the
// whole state taken as the run goes and a replay on the threaded core from the nearest one before
// the step (the machine is deterministic, so the replay takes exactly the steps the run took).
// The memory is fixed: when the checkpoints fill their room, every other one goes and the spacing
// doubles, so a long run keeps as many as a short one, evenly spread; the run's last state is kept
// exactly whatever the spacing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/core/program.h"

namespace orv {

class ThreadedProgram;

// The whole state of the machine: the program never changes during a run.
struct MachineAt {
  int16_t pc = 1;
  int16_t head = kStartHead;
  Tape tape{};
  bool operator==(const MachineAt&) const = default;
};

class RunHistory {
 public:
  // Room for this many checkpoints (at least 2), about 1 KB each, besides the run's last state.
  static constexpr std::size_t kDefaultCheckpoints = 1024;
  // The first spacing: a short run keeps a checkpoint this often.
  static constexpr uint64_t kFirstSpacing = 1024;

  explicit RunHistory(std::size_t checkpoints = kDefaultCheckpoints);
  ~RunHistory();
  RunHistory(const RunHistory&) = delete;
  RunHistory& operator=(const RunHistory&) = delete;

  // A new run of program[1..count], which must have passed the check, from `start` (step 0).
  // Forgets the last one.
  void Start(const ProgramTable& program, int16_t count, const MachineAt& start);
  bool started() const { return started_; }

  // The run has got to step `step` (after the last one it reached) and the machine is in
  // `state`. As often as the caller likes: each batch of a fast run, each step of a slow one.
  void Reached(uint64_t step, const MachineAt& state);

  // The last step the run reached, and the machine there.
  uint64_t last() const { return end_.step; }
  const MachineAt& LastState() const { return end_.state; }

  // The machine at `step` (0 to last()), replayed from the nearest checkpoint at or before it.
  // The replay's translation of the program is made on the first call after Start or GoOnFrom,
  // not while the run itself goes on (in the page's fixed memory the run has one of its own).
  MachineAt At(uint64_t step);

  // The run goes on from `step` (0 to last()), which becomes its last one: the steps after it
  // are forgotten.
  void DropAfter(uint64_t step);
  // The same, for a caller that has the machine at `step` already (as At gave it): no replay, and
  // the replay's translation goes until the next At, so that the run going on has the room.
  void GoOnFrom(uint64_t step, const MachineAt& state);

  std::size_t checkpoints() const { return marks_.size(); }
  // The most steps At replays: the longest stretch without a checkpoint.
  uint64_t LongestReplay() const;
  std::size_t capacity() const { return capacity_; }
  uint64_t spacing() const { return spacing_; }

 private:
  struct Mark {
    uint64_t step = 0;
    MachineAt state;
  };
  void Thin();

  std::size_t capacity_;
  uint64_t spacing_ = kFirstSpacing;
  bool started_ = false;
  std::vector<Mark> marks_;  // by step, the run's start first
  Mark end_;
  std::unique_ptr<ProgramTable> program_;  // the run's program
  int16_t count_ = 0;
  std::unique_ptr<ThreadedProgram> threaded_;  // the program translated for the replays, or null
};

}  // namespace orv
