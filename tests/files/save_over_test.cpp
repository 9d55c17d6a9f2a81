// Saving over a file that a new file cannot replace, as the user sees it: the overwrite question,
// then the program saved into the same file without a word, or "error escribiendo ," and the old
// program kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(SaveOverTest, FailedSaveInPlaceSaysSoAndKeepsBothNames) {
  auto r = test::MakeFileRig();
  r->dir.Write("prog.tur", kOld);
  ASSERT_EQ(::link((r->dir / "prog.tur").c_str(), (r->dir / "other.tur").c_str()), 0);
  r->SetProgram(std::vector<Instruction>(100, {OpWrite, 'n', 0}));
  r->m.saved = false;
  r->fs.Fail(FileCall::kWriteRecord, 50, ENOSPC);
  r->dev.Type("S");
  r->Name("prog").Type("s").Key(key::kEnter).Key(key::kEsc);
  r->Menu();
  EXPECT_TRUE(r->dev.Showed(14, "│error escribiendo ,<RETURN> para  continuar"));
  EXPECT_EQ(r->dir.Read("prog.tur"), kOld);
  EXPECT_EQ(r->dir.Read("other.tur"), kOld);
  EXPECT_FALSE(r->m.saved);
  EXPECT_EQ(r->dev.KeysLeft(), 0u) << "the menu stayed open for the last Esc";
}

}  // namespace
}  // namespace orv
