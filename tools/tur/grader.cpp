/*
 * Grades in two passes through one helper: the first loads each program into its own slot, the
 * second runs the cases on those that loaded. The result vectors are sized before the threads
 * start and each index is handed out once, so workers write without a lock. The calling thread
 * only polls, and `waiting` can stop the second pass but not the first.
 */
#include "tools/tur/grader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orv::tur {
namespace {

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
    // The flag is read before an index is claimed, so a claimed piece is still run after a stop,
    // and `done` counts finished pieces only.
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
    // The lock is released around `waiting`, or a finishing worker would block on the callback.
    // With `count` 0 no thread starts and the predicate holds at once.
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

Grading Grade(const std::vector<std::string>& names, const std::vector<TestCase>& cases,
              const GradeOptions& options, unsigned jobs, Context& context,
              const std::function<bool(std::size_t done, std::size_t total)>& waiting) {
  Grading g;
  g.programs.resize(names.size());
  ForEachInParallel(
      names.size(), jobs,
      [&](std::size_t i) {
        ProgramUnderTest& p = g.programs[i];
        p.name = names[i];
        auto loaded = std::make_unique<LoadedProgram>();
        p.problem = LoadProgram(p.name, context, *loaded, InputRule::kSubmission);
        if (p.problem.failure == LoadFailure::kNone) p.loaded = std::move(loaded);
      },
      [](std::size_t) { return true; });

  g.results.assign(names.size(), std::vector<CaseResult>(cases.size()));
  const std::size_t total = names.size() * cases.size();
  g.complete = ForEachInParallel(
      total, jobs,
      [&](std::size_t i) {
        // With 3 cases, i = 7 is program 2, case 1. Without cases `total` is 0 and this division
        // is not reached.
        const ProgramUnderTest& p = g.programs[i / cases.size()];
        CaseResult& result = g.results[i / cases.size()][i % cases.size()];
        // Counts as done, so a program that failed to load does not make the grading incomplete.
        if (!p.loaded) {
          result.error = true;
          return;
        }
        const auto start = Clock::now();
        result = RunCase(p.loaded->program, p.loaded->count, cases[i % cases.size()], options);
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      },
      [&](std::size_t done) { return waiting(done, total); });
  return g;
}

}  // namespace orv::tur
