// Saving over an old file, as the user sees it: after the overwrite question, a file that a new
// file cannot replace is saved into itself without a word; a write that fails, by either way,
// gives "error escribiendo ," and keeps the old program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "file_rig.h"

namespace orv {
namespace {

// Three left instructions, the program already in the file.
const std::vector<uint8_t> kOld = {OpLeft, 'o', 0, 0, OpLeft, 'o', 0, 0, OpLeft, 'o', 0, 0};

struct Case {
  const char* what;
  FileCall call;  // the call that says no, as it would for a user other than root
  int error;
};

TEST(SaveOverTest, FileThatCannotBeReplacedIsSavedInPlaceAfterTheQuestion) {
  const Case cases[] = {
      {"a directory that may not be written", FileCall::kCreateTemp, EACCES},
      {"another user's file in a sticky directory", FileCall::kRename, EPERM},
      {"a file of another owner or group", FileCall::kSetOwner, EPERM},
  };
  for (const Case& c : cases) {
    auto r = test::MakeFileRig();
    r->dir.Write("prog.tur", kOld);
    struct stat before {};
    ASSERT_EQ(::stat((r->dir / "prog.tur").c_str(), &before), 0);
    r->SetProgram({{OpHalt, 0, 0}});
    r->m.saved = false;
    r->fs.Fail(c.call, 0, c.error);
    r->dev.Type("S");
    r->Name("prog").Type("s");
    r->Menu();
    EXPECT_TRUE(r->dev.Showed(14, "Reescribir: prog")) << c.what;
    EXPECT_FALSE(r->dev.Showed(14, "error")) << c.what;
    EXPECT_EQ(r->dir.Read("prog.tur"), (std::vector<uint8_t>{OpHalt, 0, 0, 0})) << c.what;
    struct stat after {};
    ASSERT_EQ(::stat((r->dir / "prog.tur").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": the same file";
    EXPECT_TRUE(r->m.saved) << c.what;
    EXPECT_EQ(r->dev.KeysLeft(), 0u) << c.what << ": the menu closed";
  }
}

// A write that fails halfway, with a new file to take the old one's place or, for a file with a
// second name, in place: the message, and the old program in every name with no file left over.
struct FailedSaveCase {
  const char* name;
  bool secondName;
};

void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }

class FailedSaveOverTest : public testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSaveOverTest, SaysSoAndKeepsTheOldFile) {
  auto r = test::MakeFileRig();
  r->dir.Write("prog.tur", kOld);
  std::vector<std::string> names = {"prog.tur"};
  if (GetParam().secondName) {
    ASSERT_EQ(::link((r->dir / "prog.tur").c_str(), (r->dir / "other.tur").c_str()), 0);
    names.push_back("other.tur");
  }
  r->SetProgram(std::vector<Instruction>(100, {OpWrite, 'n', 0}));
  r->m.saved = false;
  r->fs.Fail(FileCall::kWriteRecord, 50, ENOSPC);
  r->dev.Type("S");
  r->Name("prog").Type("s").Key(key::kEnter).Key(key::kEsc);
  r->Menu();
  EXPECT_TRUE(r->dev.Showed(14, "│error escribiendo ,<RETURN> para  continuar"));
  for (const std::string& name : names) EXPECT_EQ(r->dir.Read(name), kOld) << name;
  std::vector<std::string> found = r->dir.Names();
  std::sort(found.begin(), found.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(found, names) << "no temporary file left";
  EXPECT_FALSE(r->m.saved);
  EXPECT_EQ(r->dev.KeysLeft(), 0u) << "the menu stayed open for the last Esc";
}

INSTANTIATE_TEST_SUITE_P(Saves, FailedSaveOverTest,
                         testing::Values(FailedSaveCase{"ByANewFile", false},
                                         FailedSaveCase{"InPlace", true}),
                         [](const testing::TestParamInfo<FailedSaveCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orv
