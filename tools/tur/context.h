// What a command runs in: its streams, the file layer, what the process knows about its terminal,
// and the way Ctrl-C reaches a run. `main` fills it from the real process; tests fill it with
// string streams and fakes.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "files/store/file_system.h"

namespace orv::tur {

// Ctrl-C, as a run sees it. While armed, Ctrl-C asks the run to stop instead of ending tur; a
// second Ctrl-C ends it all the same.
class Interrupt {
 public:
  virtual ~Interrupt() = default;
  virtual void Arm() = 0;
  virtual void Disarm() = 0;
  virtual bool Requested() = 0;
};

// Ctrl-C asks the work in hand to stop for as long as this lives (no interrupt: never).
class ArmedInterrupt {
 public:
  explicit ArmedInterrupt(Interrupt* interrupt) : interrupt_(interrupt) {
    if (interrupt_) interrupt_->Arm();
  }
  ~ArmedInterrupt() {
    if (interrupt_) interrupt_->Disarm();
  }
  ArmedInterrupt(const ArmedInterrupt&) = delete;
  ArmedInterrupt& operator=(const ArmedInterrupt&) = delete;
  bool Requested() const { return interrupt_ && interrupt_->Requested(); }

 private:
  Interrupt* interrupt_;
};

using Clock = std::chrono::steady_clock;

struct Context {
  std::istream& in;  // read where a file name is "-"
  std::ostream& out;
  std::ostream& err;
  FileSystem& fs;
  bool inIsTerminal = false;
  bool outIsTerminal = false;
  bool errIsTerminal = false;
  Interrupt* interrupt = nullptr;  // none: Ctrl-C ends tur as it ends any program
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  unsigned cores = 1;  // what `tur test` spreads its runs over unless told otherwise
  // Where `tur exercises` looks for the exercise library, in order: the installed folder, or the
  // source tree's for a tur run from its build.
  std::vector<std::string> exercises = {};
  // Why writing to `out` failed (an errno), where the stream can tell; 0 or unset: unknown.
  std::function<int()> outError = [] { return 0; };

  // Someone is there to watch a long run and to stop it.
  bool Attended() const { return inIsTerminal || errIsTerminal; }
};

}  // namespace orv::tur
