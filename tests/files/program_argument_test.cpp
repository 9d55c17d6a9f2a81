// The program named on the command line: loaded as "Cargar" loads a file, its folder and name
// taken as the path and the file name, or the loader's message and an empty program.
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

struct ArgumentCase {
  const char* name;
  const char* file;        // what the folder holds, "" for nothing
  std::size_t records;     // whole records of `write 1` in it
  std::size_t extraBytes;  // bytes after them
  const char* argument;    // behind the folder; "@" stands for the folder itself
  const char* message;     // nullptr: it loads
  const char* fileName;    // what the file name is afterwards
  bool pathIsTheFolder;    // the path is the folder (else it stays as it was)
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ProgramArgumentTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ProgramArgumentTest, LoadsAsCargarOrSaysWhyAndStartsEmpty) {
  const ArgumentCase& c = GetParam();
  auto r = test::MakeFileRig();
  r->m.pathName = "";
  if (*c.file) {
    auto bytes = Records(static_cast<int>(c.records), {OpWrite, '1', 0, 0});
    bytes.resize(bytes.size() + c.extraBytes, 0);
    r->dir.Write(c.file, bytes);
  }
  const std::string folder = r->dir / "";
  const std::string argument = folder + c.argument;
  const CharSet alphabet = r->m.alphabet;
  if (c.message) r->dev.Key(key::kEnter);
  LoadProgramArgument(r->m, r->posix, argument, false);

  EXPECT_EQ(r->dev.KeysLeft(), 0u);
  EXPECT_EQ(r->m.fileName, c.fileName);
  EXPECT_EQ(r->m.pathName, c.pathIsTheFolder ? folder : "");
  if (c.message) {
    EXPECT_TRUE(r->dev.Showed(14, c.message));
    EXPECT_EQ(r->m.count, 0);
    EXPECT_EQ(r->m.alphabet, alphabet) << "a failed load starts as the program does";
    EXPECT_EQ(r->Row(4), "║" + std::string(78, ' ') + "║") << "no listing";
    return;
  }
  EXPECT_TRUE(r->dev.waits.empty()) << "nothing to answer";
  EXPECT_EQ(r->m.count, static_cast<int16_t>(c.records));
  EXPECT_TRUE(r->m.saved);
  EXPECT_FALSE(r->m.checked);
  EXPECT_EQ(r->m.cursor, 1);
  EXPECT_TRUE(r->Row(4).starts_with("║    1 write 1")) << r->Row(4) << "the listing is drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramArgumentTest,
    testing::Values(
        ArgumentCase{"ProgramFile", "prog.tur", 3, 0, "prog.tur", nullptr, "prog", true},
        ArgumentCase{"NameWithoutExtension", "prog.tur", 3, 0, "prog", nullptr, "prog", true},
        ArgumentCase{"FullTable", "full.tur", 2999, 0, "full.tur", nullptr, "full", true},
        ArgumentCase{"Missing", "", 0, 0, "nope.tur", "no tal archivo,", "nope", true},
        ArgumentCase{"PartRecord", "bad.tur", 2, 1, "bad.tur", "formato ilegal,", "bad", true},
        ArgumentCase{"TooBig", "big.tur", 3000, 0, "big.tur", "programa muy grande,", "big", true},
        ArgumentCase{"NameOutsideTheCodePage", "", 0, 0, "\xE6\x97\xA5.tur", "no tal archivo,",
                     "decimal", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A text source arrives assembled, as records in memory; a folder-less name leaves the path empty,
// and the program, having no program file yet, counts as unsaved.
TEST(ProgramArgumentSourceTest, AssembledSourceLoadsUnderItsNameAndIsNotSaved) {
  auto r = test::MakeFileRig();
  r->m.pathName = "";
  const std::vector<uint8_t> records = Records(2, {OpRight, 0, 0, 0});
  MemoryFile source(records, "p.tur");
  LoadProgramArgument(r->m, source, "p.txt", true);
  EXPECT_EQ(r->m.fileName, "p");
  EXPECT_EQ(r->m.pathName, "");
  EXPECT_EQ(r->m.count, 2);
  EXPECT_FALSE(r->m.saved);
  EXPECT_TRUE(r->Row(5).starts_with("║    2 right")) << r->Row(5);
}

TEST(ProgramArgumentSourceTest, RefusedSourceShowsTheLoadersMessage) {
  auto r = test::MakeFileRig();
  r->dev.Key(key::kEnter);
  LoadProgramArgument(r->m, r->posix, "dir/p.txt", true, LoadOutcome::kIllegalFormat);
  EXPECT_TRUE(r->dev.Showed(14, "formato ilegal,"));
  EXPECT_EQ(r->m.fileName, "p");
  EXPECT_EQ(r->m.pathName, "dir/");
  EXPECT_EQ(r->m.count, 0);
}

}  // namespace
}  // namespace orv
