// A signal that ends the process in the middle of a save: at each step of the save a real signal
// is raised in a child process, whose handler takes the simulator's way out for the program and
// ends the process. Whatever the step, no temporary is left, the file is wholly old or wholly new,
// and a rescue is written exactly when the program is not in the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "files/store/forwarding_file_system.h"
#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "files/store/rescue_file.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

// Raises `sig` once, as soon as the first call of kind `after` has been made.
class SignalAfter final : public ForwardingFileSystem {
 public:
  SignalAfter(FileSystem& inner, FileCall after, int sig)
      : ForwardingFileSystem(inner), after_(after), sig_(sig) {}

 protected:
  void Seen(FileCall call, FileStatus /*status*/) override {
    if (call != after_ || raised_) return;
    raised_ = true;
    ::raise(sig_);
  }

 private:
  FileCall after_;
  int sig_;
  bool raised_ = false;
};

// What the child's handler reaches: statics, as in the simulator.
const ProgramTable* childProgram = nullptr;
const char* childPath = nullptr;
RescueName childRescue;
constexpr int kOutcomeStatus = 10;  // the child's exit status is this plus the outcome
constexpr int kSaveFinished = 99;   // the save returned: the signal never came

void EndAsTheSimulatorDoes(int sig) {
  const RescueOutcome outcome =
      RescueAtTheEnd(sig, childPath, "p", *childProgram, ProgramCapacity, false, childRescue);
  ::_exit(kOutcomeStatus + static_cast<int>(outcome));
}

std::vector<uint8_t> RecordsOf(const ProgramTable& program, int count) {
  std::vector<uint8_t> bytes(kRecordBytes * static_cast<std::size_t>(count));
  EncodeRecords(program, count, bytes);
  return bytes;
}

class InterruptedSaveTest : public testing::Test {
 protected:
  InterruptedSaveTest() {
    for (int i = 1; i <= ProgramCapacity; ++i) {
      (*program)[i] = {static_cast<uint8_t>(i % 6), static_cast<uint8_t>('a' + i % 26),
                       static_cast<int16_t>(ProgramCapacity + 1 - i)};
    }
  }

  // Saves the whole table to p.tur in a child process that `sig` ends after the first call of
  // kind `after`; the outcome of its way out.
  RescueOutcome SaveEndedBy(FileCall after, int sig) {
    const std::string path = dir / "";
    const pid_t child = ::fork();
    if (child == 0) {
      childProgram = program.get();
      childPath = path.c_str();
      struct sigaction sa {};
      sa.sa_handler = EndAsTheSimulatorDoes;
      sigfillset(&sa.sa_mask);
      ::sigaction(sig, &sa, nullptr);
      PosixFileSystem posix;
      SignalAfter signalling(posix, after, sig);
      (void)WriteProgramFile(signalling, dir / "p.tur", *program, ProgramCapacity);
      ::_exit(kSaveFinished);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), kSaveFinished) << "the signal never came";
    return static_cast<RescueOutcome>(WEXITSTATUS(status) - kOutcomeStatus);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names = dir.Names();
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir dir;
  std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
};

TEST_F(InterruptedSaveTest, EachStepLeavesNoTemporaryAndARescueExactlyWhenTheFileIsOld) {
  struct Case {
    const char* step;
    FileCall after;
    int sig;
    bool inFile;  // the program is in p.tur when the signal comes
  };
  const Case cases[] = {
      {"before the temporary", FileCall::kResolveLink, SIGTERM, false},
      {"the temporary made", FileCall::kCreateTemp, SIGTERM, false},
      {"while writing", FileCall::kWriteRecord, SIGHUP, false},
      {"after the flush", FileCall::kSync, SIGTERM, false},
      {"the temporary closed", FileCall::kClose, SIGQUIT, false},
      {"after the rename", FileCall::kRename, SIGTERM, true},
      {"after the directory's flush", FileCall::kSyncDirectory, SIGHUP, true},
      {"a signal that calls for no rescue", FileCall::kSync, SIGINT, false},
  };
  const std::vector<uint8_t> oldBytes = {1, 'x', 1, 0};
  const std::vector<uint8_t> newBytes = RecordsOf(*program, ProgramCapacity);
  for (const bool overAnOldFile : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.step) + (overAnOldFile ? ", over an old file" : ", a new file"));
      if (overAnOldFile) dir.Write("p.tur", oldBytes);
      const bool rescued = !c.inFile && c.sig != SIGINT;
      EXPECT_EQ(SaveEndedBy(c.after, c.sig),
                rescued ? RescueOutcome::kWritten : RescueOutcome::kNotNeeded);

      std::vector<std::string> expected;
      if (rescued) expected.push_back("p-rescue.tur");
      if (overAnOldFile || c.inFile) expected.push_back("p.tur");
      EXPECT_EQ(Names(), expected);
      if (c.inFile) {
        EXPECT_EQ(dir.Read("p.tur"), newBytes);
      } else if (overAnOldFile) {
        EXPECT_EQ(dir.Read("p.tur"), oldBytes);
      }
      if (rescued) {
        EXPECT_EQ(dir.Read("p-rescue.tur"), newBytes);
      }
      for (const std::string& name : Names()) std::filesystem::remove(dir.path() / name);
    }
  }
}

// A file with a second name is written over in place, half new while it is written: the signal
// waits until it is wholly new, and the program is then in it.
TEST_F(InterruptedSaveTest, AFileWrittenOverInPlaceIsWholeWhenTheSignalComes) {
  const std::vector<uint8_t> newBytes = RecordsOf(*program, ProgramCapacity);
  for (const FileCall after : {FileCall::kRewind, FileCall::kWriteRecord, FileCall::kTruncate}) {
    SCOPED_TRACE(FileCallName(after));
    dir.Write("p.tur", {1, 'x', 1, 0});
    ASSERT_EQ(::link((dir / "p.tur").c_str(), (dir / "other.tur").c_str()), 0);
    EXPECT_EQ(SaveEndedBy(after, SIGTERM), RescueOutcome::kNotNeeded);
    EXPECT_EQ(Names(), (std::vector<std::string>{"other.tur", "p.tur"}));
    EXPECT_EQ(dir.Read("other.tur"), newBytes);
    for (const std::string& name : Names()) std::filesystem::remove(dir.path() / name);
  }
}

// The program counts as in the file from the save's rename on, and only as long as it is the
// same program: a change, or a save that did not put its file in place, needs the rescue again.
TEST_F(InterruptedSaveTest, TheProgramIsInTheFileOnlyAsTheLastSaveLeftIt) {
  PosixFileSystem posix;
  FaultyFileSystem faulty(posix);
  constexpr int16_t kCount = 40;
  ASSERT_EQ(WriteProgramFile(faulty, dir / "p.tur", *program, kCount), SaveOutcome::kSaved);
  EXPECT_TRUE(ProgramInSavedFile(*program, kCount));
  EXPECT_FALSE(ProgramInSavedFile(*program, kCount - 1)) << "an instruction fewer";
  (*program)[kCount].symbol ^= 1;
  EXPECT_FALSE(ProgramInSavedFile(*program, kCount)) << "one instruction changed";
  (*program)[kCount].symbol ^= 1;
  EXPECT_TRUE(ProgramInSavedFile(*program, kCount)) << "changed back, it is the file's again";

  faulty.Fail(FileCall::kRename);
  ASSERT_EQ(WriteProgramFile(faulty, dir / "q.tur", *program, kCount), SaveOutcome::kWriteFailed);
  EXPECT_FALSE(ProgramInSavedFile(*program, kCount)) << "the last save put nothing in place";
}

}  // namespace
}  // namespace orv
