// The program named on the command line, once it has been read: loaded as "Cargar" loads a file,
// its folder and name taken as the path and the file name, or the loader's message and an empty
// program. (Which file a name stands for, and its reading, are the start's: tests/shell.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "file_rig.h"
#include "files/save_load.h"
#include "files/store/memory_file.h"

namespace orv {
namespace {

using test::Records;

// A text source arrives assembled, as records in memory; a folder-less name leaves the path empty,
// and the program, having no program file yet, counts as unsaved.
TEST(ProgramArgumentSourceTest, AssembledSourceLoadsUnderItsNameAndIsNotSaved) {
  auto r = test::MakeFileRig();
  r->m.pathName = "";
  const std::vector<uint8_t> records = Records(2, {OpRight, 0, 0, 0});
  MemoryFile source(records, "p.txt");
  ProgramArgument given;
  given.file = "p.txt";
  given.fromSource = true;
  LoadProgramArgument(r->m, source, given);
  EXPECT_EQ(r->m.fileName, "p");
  EXPECT_EQ(r->m.pathName, "");
  EXPECT_EQ(r->m.count, 2);
  EXPECT_FALSE(r->m.saved);
  EXPECT_TRUE(r->Row(5).starts_with("║    2 right")) << r->Row(5);
}

TEST(ProgramArgumentSourceTest, RefusedSourceShowsTheLoadersMessage) {
  auto r = test::MakeFileRig();
  r->dev.Key(key::kEnter);
  ProgramArgument given;
  given.file = "dir/p.txt";
  given.fromSource = true;
  given.refused = LoadOutcome::kIllegalFormat;
  LoadProgramArgument(r->m, r->posix, given);
  EXPECT_TRUE(r->dev.Showed(14, "formato ilegal,"));
  EXPECT_EQ(r->m.fileName, "p");
  EXPECT_EQ(r->m.pathName, "dir/");
  EXPECT_EQ(r->m.count, 0);
}

}  // namespace
}  // namespace orv
