#include "tools/tur/grader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "text/cp437.h"
#include "tools/tur/messages.h"
#include "tools/tur/runner.h"
#include "tools/tur/tape_text.h"

namespace orv::tur {
namespace {

// What a run ended in, in the words of the cases file, if it is one of the endings a case can
// expect.
std::optional<Ending> EndingOf(RunEnd end) {
  switch (end) {
    case RunEnd::kHalt: return Ending::kHalt;
    case RunEnd::kOffTape: return Ending::kOffTape;
    case RunEnd::kPastEnd: return Ending::kNoHalt;
    case RunEnd::kJumpError: return Ending::kBadJump;
    case RunEnd::kLoop: return Ending::kNeverHalts;
    default: return std::nullopt;
  }
}

std::string CellsText(std::string_view cells) { return Quoted(Cp437ToUtf8(cells)); }

// What happened to the things the case looks at, and whether each was as expected.
struct Seen {
  std::string text;
  bool asExpected = true;
};

Seen Look(const TestCase& c, const MachineRun& s, bool showPlace) {
  Seen seen;
  if (c.tapeCheck) {
    std::string cells;
    if (c.tapeCheck->from) {
      const int from = *c.tapeCheck->from;
      cells.assign(reinterpret_cast<const char*>(&s.tape[from]), c.tapeCheck->cells.size());
      seen.text += ", tape from " + std::to_string(from) + " " + CellsText(cells);
    } else {
      cells = WrittenPartOf(s.tape).cells;
      seen.text += ", tape " + CellsText(cells);
    }
    seen.asExpected = seen.asExpected && cells == c.tapeCheck->cells;
  }
  if (c.head || showPlace) {
    seen.text += ", head " + std::to_string(s.head);
    seen.asExpected = seen.asExpected && (!c.head || *c.head == s.head);
  }
  if (c.pc || showPlace) {
    seen.text += ", pc " + std::to_string(s.pc);
    seen.asExpected = seen.asExpected && (!c.pc || *c.pc == s.pc);
  }
  return seen;
}

// The simulator's words for the endings it reports, quoted as its screen shows them.
std::string ScreenWords(RunEnd end) {
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal put in front of
  // a temporary string.
  std::string words = "\"";
  words += Cp437ToUtf8(EndingWords(end));
  words += '"';
  return words;
}

// A loop over `count` pieces of work on `jobs` threads, the calling thread waiting and calling
// `waiting` now and then; once it returns false, no more work is started. Returns whether all of
// it was done.
bool ForEachInParallel(std::size_t count, unsigned jobs,
                       const std::function<void(std::size_t)>& work,
                       const std::function<bool(std::size_t done)>& waiting) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stopped{false};
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(std::max(jobs, 1u), count));
  unsigned running = threads;  // guarded by `mutex`
  std::mutex mutex;
  std::condition_variable finished;
  auto worker = [&] {
    for (std::size_t i; !stopped.load() && (i = next.fetch_add(1)) < count;) {
      work(i);
      done.fetch_add(1);
    }
    std::lock_guard lock(mutex);
    if (--running == 0) finished.notify_all();
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  {
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
      lock.unlock();
      if (!stopped.load() && !waiting(done.load())) stopped.store(true);
      lock.lock();
    }
  }
  for (std::thread& t : pool) t.join();
  return done.load() == count;
}

}  // namespace

CaseResult RunCase(const LoadedProgram& program, const TestCase& c, uint64_t defaultLimit) {
  auto state = std::make_unique<MachineRun>();
  PutOnTape(c.tape, c.at, *state);
  RunOptions options;
  options.maxSteps = c.limit.value_or(defaultLimit);
  options.detectLoops = c.ending == Ending::kNeverHalts;
  const RunResult r = RunMachine(program.program, program.count, *state, options);

  CaseResult result;
  result.steps = r.steps;
  const std::optional<Ending> ending = EndingOf(r.end);
  // A program that runs to the limit of a case that expects it never to halt has done what it
  // should as far as anyone can tell.
  if (r.end == RunEnd::kStepLimit && c.ending == Ending::kNeverHalts) {
    result.passed = true;
    return result;
  }
  const bool endedRight = ending == c.ending;
  switch (r.end) {
    case RunEnd::kEmpty: result.got = "the program is empty: nothing ran"; break;
    case RunEnd::kJumpError: {
      const Instruction& bad = program.program[r.faulty];
      result.got = ScreenWords(r.end) + ": instruction " + std::to_string(r.faulty) + " jumps to " +
                   std::to_string(bad.target) + ", outside 1.." + std::to_string(program.count);
      break;
    }
    case RunEnd::kLoop:
      result.got = "never halts: the state at step " + std::to_string(r.loopStart) +
                   " repeats every " + Plural(r.loopPeriod, "step");
      break;
    case RunEnd::kStepLimit: {
      result.got =
          "step limit: no end after " + Plural(r.steps, "step") + Look(c, *state, true).text;
      break;
    }
    default: {
      const Seen seen = Look(c, *state, !endedRight && !c.tapeCheck && !c.head && !c.pc);
      result.passed = endedRight && seen.asExpected;
      result.got = ScreenWords(r.end) + " after " + Plural(r.steps, "step") + seen.text;
      break;
    }
  }
  if (r.end == RunEnd::kJumpError || r.end == RunEnd::kLoop) result.passed = endedRight;
  if (result.passed) result.got.clear();
  return result;
}

Grading Grade(const std::vector<std::string>& names, const std::vector<TestCase>& cases,
              uint64_t defaultLimit, unsigned jobs, Context& context,
              const std::function<bool(std::size_t done, std::size_t total)>& waiting) {
  Grading g;
  g.programs.resize(names.size());
  ForEachInParallel(
      names.size(), jobs,
      [&](std::size_t i) {
        ProgramUnderTest& p = g.programs[i];
        p.name = names[i];
        auto loaded = std::make_unique<LoadedProgram>();
        p.problem = LoadProgram(p.name, context, *loaded);
        if (p.problem.failure == LoadFailure::kNone) p.loaded = std::move(loaded);
      },
      [](std::size_t) { return true; });

  g.results.assign(names.size(), std::vector<CaseResult>(cases.size()));
  const std::size_t total = names.size() * cases.size();
  g.complete = ForEachInParallel(
      total, jobs,
      [&](std::size_t i) {
        const ProgramUnderTest& p = g.programs[i / cases.size()];
        CaseResult& result = g.results[i / cases.size()][i % cases.size()];
        if (!p.loaded) {
          result.error = true;
          return;
        }
        const auto start = Clock::now();
        result = RunCase(*p.loaded, cases[i % cases.size()], defaultLimit);
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      },
      [&](std::size_t done) { return waiting(done, total); });
  return g;
}

}  // namespace orv::tur
