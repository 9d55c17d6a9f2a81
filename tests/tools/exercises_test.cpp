// The exercise library as a course gets it: every exercise whole, its model solution passing its
// cases and its commonest mistake failing one, and tur exercises listing and starting them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "files/store/forwarding_file_system.h"
#include "tests/tools/exercise_library.h"
#include "tests/tools/tur_session.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(ExerciseLibrary, EveryModelPassesItsCasesAndEveryWrongSolutionFailsOne) {
  const std::vector<std::string> names = ExerciseNames();
  // With an empty library the loop would check nothing and the test would pass.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string cases = (kLibrary / (name + ".cases")).string();
    const Outcome model = TurSession{}(
        {"test", "--brief", cases, (kLibrary / "solutions" / (name + ".txt")).string()});
    EXPECT_EQ(model.status, kExitOk) << model.out << model.err;
    EXPECT_EQ(model.err, "");
    const Outcome wrong = TurSession{}(
        {"test", "--brief", cases, (kLibrary / "solutions" / (name + ".wrong.txt")).string()});
    EXPECT_EQ(wrong.status, kExitNotHalted) << wrong.out << wrong.err;
    // The summary must close the output with a count above zero: " 3 failed" and " 10 failed"
    // match, " 0 failed" does not, as the digit after the space has to be 1 to 9.
    EXPECT_THAT(wrong.out, ::testing::ContainsRegex(" [1-9][0-9]* failed\n$"));
  }
}

// A statement says what the tape holds, where the head starts and what a right run leaves, under
// a title that the index and the cases file's first line give beside the exercise's name.
TEST(ExerciseLibrary, EveryStatementHasItsPartsAndTheIndexListsItsTitle) {
  const std::string index = ReadFile(kLibrary / "README");
  std::set<std::string> listed;
  for (const std::string& name : ExerciseNames()) {
    SCOPED_TRACE(name);
    const std::string statement = ReadFile(kLibrary / (name + ".statement"));
    const std::string title = statement.substr(0, statement.find('\n'));
    ASSERT_FALSE(title.empty());
    EXPECT_THAT(statement, HasSubstr("\nTape: "));
    EXPECT_THAT(statement, HasSubstr("\nHead: "));
    EXPECT_THAT(statement, HasSubstr("\nWhen it stops: "));
    EXPECT_THAT(index, HasSubstr("  " + name + std::string(27 - name.size(), ' ') + title + "\n"));
    // The cases file's first line says how to check a program, by the names that tur exercises
    // start writes: without the number.
    const std::string cases = ReadFile(kLibrary / (name + ".cases"));
    const std::string bare = name.substr(name.find('-') + 1);
    EXPECT_EQ(cases.substr(0, cases.find('\n')),
              "# " + title + ": the cases a right program passes (tur test " + bare + ".cases " +
                  bare + ".txt).");
    std::istringstream lines(statement);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 90u) << "a statement reads in an 80-column terminal: " << line;
    }
  }
}

// Runs tur exercises on the real library but from a temporary folder, where the files that start
// writes then land.
class TurExercises : public ::testing::Test {
 protected:
  TurExercises() : dir_("exercises") { tur_.exercises = {kLibrary.string()}; }
  // Puts the subcommand before the arguments and changes the working folder just for the call.
  // That folder belongs to the whole process, so it is put back before the outcome is returned.
  Outcome Here(std::vector<std::string> args) {
    args.insert(args.begin(), "exercises");
    const fs::path before = fs::current_path();
    fs::current_path(dir_.path());
    const Outcome o = tur_(args);
    fs::current_path(before);
    return o;
  }
  TempDir dir_;
  TurSession tur_;
};

TEST_F(TurExercises, ListsEveryExerciseWithItsTitleInTheirOrder) {
  const Outcome o = Here({});
  EXPECT_EQ(o.status, kExitOk) << o.err;
  // The listing drops the number from the name and pads it to 22 characters: erase has 5, so 17
  // spaces follow. The first two entries and the end are pinned, not what lies between.
  EXPECT_THAT(o.out, ::testing::StartsWith("  erase                 Erase the input\n"
                                           "  to-the-end            Walk to the last symbol\n"));
  EXPECT_THAT(o.out, HasSubstr("\n  most-ones             Most ones: a three-state champion\n\n"
                               "Start one with: tur exercises start NAME\n"));
}

TEST_F(TurExercises, StartWritesTheStatementTheCasesAndAnEmptyProgramAndNeverOverwrites) {
  const Outcome o = Here({"start", "unary-addition"});
  EXPECT_EQ(o.status, kExitOk) << o.err;
  EXPECT_EQ(o.out,
            "wrote unary-addition.statement, unary-addition.cases and unary-addition.txt\n"
            "check your program with: tur test unary-addition.cases unary-addition.txt\n");
  EXPECT_EQ(ReadFile(dir_ / "unary-addition.statement"),
            ReadFile(kLibrary / "06-unary-addition.statement"));
  EXPECT_EQ(ReadFile(dir_ / "unary-addition.cases"),
            ReadFile(kLibrary / "06-unary-addition.cases"));
  // The empty program is a source that runs nothing, so every case fails until it is written.
  const fs::path before = fs::current_path();
  // Here would put exercises before the arguments, so the test command switches folders by itself;
  // its bare file names resolve in the temporary folder.
  fs::current_path(dir_.path());
  const Outcome test = tur_({"test", "--brief", "unary-addition.cases", "unary-addition.txt"});
  fs::current_path(before);
  EXPECT_THAT(test.out, HasSubstr("got the program is empty: nothing ran\n"));

  // A program already begun is the student's: a second start, by either name, writes nothing.
  dir_.Write("unary-addition.txt", "halt\n");
  // Two of the three files remain, so the message must name just those two, and the missing cases
  // must not be written again on their own.
  fs::remove(dir_ / "unary-addition.cases");
  for (const char* name : {"unary-addition", "06-unary-addition"}) {
    const Outcome again = Here({"start", name});
    EXPECT_EQ(again.status, kExitUsage);
    EXPECT_EQ(again.err,
              "tur: unary-addition.statement, unary-addition.txt are there already; nothing "
              "written (move or remove them to start again)\n");
    EXPECT_EQ(ReadFile(dir_ / "unary-addition.txt"), "halt\n");
    EXPECT_FALSE(fs::exists(dir_ / "unary-addition.cases"));
  }
}

// Every name in the folder, hidden ones too.
std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(TurExercises, AProgramAlreadyBegunIsNeverWrittenOver) {
  // The student's program alone, or a link to it: nothing is written at all.
  dir_.Write("mine.txt", "halt\n");
  fs::create_symlink(dir_ / "mine.txt", dir_ / "erase.txt");
  dir_.Write("unary-addition.txt", "right\nhalt\n");
  for (const char* name : {"unary-addition", "erase"}) {
    SCOPED_TRACE(name);
    const Outcome o = Here({"start", name});
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_EQ(o.err, "tur: " + std::string(name) +
                         ".txt is there already; nothing written (move or remove it to start "
                         "again)\n");
  }
  EXPECT_EQ(ReadFile(dir_ / "unary-addition.txt"), "right\nhalt\n");
  EXPECT_EQ(ReadFile(dir_ / "mine.txt"), "halt\n");
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::vector<std::string>{"erase.txt", "mine.txt", "unary-addition.txt"}));
}

// The real files, with writes that fail from the `from`-th on as they do past a size limit.
class WritesCutOff final : public ForwardingFileSystem {
 public:
  WritesCutOff(FileSystem& inner, int from) : ForwardingFileSystem(inner), left_(from) {}

 protected:
  int Refuse(FileCall call) override {
    return call == FileCall::kWriteBytes && --left_ < 0 ? EFBIG : 0;
  }

 private:
  int left_;
};

TEST_F(TurExercises, StartWritesAllOfItOrNothing) {
  PosixFileSystem posix;
  for (int written = 0; written < 3; ++written) {
    SCOPED_TRACE(written);
    WritesCutOff limited(posix, written);
    tur_.files = &limited;
    const Outcome o = Here({"start", "unary-addition"});
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_THAT(o.err, ::testing::EndsWith(": cannot write it: file too large; nothing written\n"));
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(NamesIn(dir_.path()), std::vector<std::string>{});
  }
  // Nothing stands in the way of starting again once there is room.
  tur_.files = nullptr;
  const Outcome again = Here({"start", "unary-addition"});
  EXPECT_EQ(again.status, kExitOk) << again.err;
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::vector<std::string>{"unary-addition.cases", "unary-addition.statement",
                                      "unary-addition.txt"}));
}

TEST_F(TurExercises, SaysWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> folders;
    const char* message;
  } cases[] = {
      {{"start", "nope"},
       {kLibrary.string()},
       "tur: no exercise \"nope\" (tur exercises lists them)\n"},
      {{"begin"},
       {kLibrary.string()},
       "tur: exercises takes nothing, or start and the exercise's "
       "name (see tur exercises --help)\n"},
      {{},
       {"/no/such/a", "/no/such/b"},
       "tur: no exercises found in /no/such/a or /no/such/b (--dir names another folder)\n"},
      {{"--dir", "/no/such/c"}, {}, "tur: no exercises found in /no/such/c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Replaces the folders the fixture set. Two folders are joined by "or" in the message, with a
    // hint at --dir; a folder given through --dir is named alone, without the hint.
    tur_.exercises = c.folders;
    const Outcome o = Here(c.args);
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_EQ(o.err, c.message);
  }
}

}  // namespace
}  // namespace orv::tur
