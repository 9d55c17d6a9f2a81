// The program named on the command line, from the name to the started machine: the file it stands
// for, read once, loaded as "Cargar" loads a file, its folder and name taken as the path and the
// file name; or the loader's message, or what the name is when it is no file, over an empty
// program.
#include "shell/given_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_rig.h"

namespace orv {
namespace {

using test::Records;

// What the rig's folder holds is a program of `write 1` records, or a text source.
struct ArgumentCase {
  const char* name;
  const char* file;        // what the folder holds, "" for nothing
  std::size_t records;     // whole records of `write 1` in it
  std::size_t extraBytes;  // bytes after them
  const char* argument;    // behind the folder
  const char* message;     // nullptr: it loads
  const char* fileName;    // what the file name is afterwards
  bool pathIsTheFolder;    // the path is the folder (else it stays as it was)
  bool saved = true;       // once loaded: it came from Cargar's own file for the name
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class GivenProgramTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(GivenProgramTest, LoadsAsCargarOrSaysWhyAndStartsEmpty) {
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
  LoadGivenProgram(r->m, ReadGivenProgram(r->posix, argument));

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
  EXPECT_EQ(r->m.saved, c.saved);
  EXPECT_FALSE(r->m.checked);
  EXPECT_EQ(r->m.cursor, 1);
  EXPECT_TRUE(r->Row(4).starts_with("║    1 write 1")) << r->Row(4) << "the listing is drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GivenProgramTest,
    testing::Values(
        ArgumentCase{"ProgramFile", "prog.tur", 3, 0, "prog.tur", nullptr, "prog", true},
        ArgumentCase{"NameWithoutExtension", "prog.tur", 3, 0, "prog", nullptr, "prog", true},
        ArgumentCase{"FullTable", "full.tur", 2999, 0, "full.tur", nullptr, "full", true},
        ArgumentCase{"Missing", "", 0, 0, "nope.tur", "no tal archivo,", "nope", true},
        ArgumentCase{"PartRecord", "bad.tur", 2, 1, "bad.tur", "formato ilegal,", "bad", true},
        ArgumentCase{"TooBig", "big.tur", 3000, 0, "big.tur", "programa muy grande,", "big", true},
        ArgumentCase{"NameOutsideTheCodePage", "", 0, 0, "\xE6\x97\xA5.tur", "no tal archivo,",
                     "decimal", false},
        // Records under a name Cargar would not open are the file named, not another one, and
        // have no program file under the name they take.
        ArgumentCase{"RecordsNamedAsText", "rec.txt", 3, 0, "rec.txt", nullptr, "rec", true, false},
        ArgumentCase{"RecordsWithoutExtension", "rec", 3, 0, "rec", nullptr, "rec", true, false},
        ArgumentCase{"ProgramFileNamedOutsideTheCodePage", "задача2.tur", 3, 0, "задача2.tur",
                     nullptr, "decimal", false, false},
        // Over the most a program is read from, whatever the bytes: the loader's word for records.
        ArgumentCase{"FarTooBig", "huge.tur", 262145, 0, "huge.tur", "programa muy grande,", "huge",
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// A text source is assembled and loads under its name, even one the code page cannot spell (the
// path and the name then stay); no program file holds it yet. One over the most a program is read
// from is too big, and never read as the program file its name with ".tur" would be.
TEST(GivenSourceTest, AssemblesAValidSourceUnderAnyNameAndRefusesOneTooBig) {
  auto r = test::MakeFileRig();
  const std::string path = r->m.pathName;
  const std::string source = "write 1\nright\nhalt\n";
  r->dir.Write("задача.txt", std::vector<uint8_t>(source.begin(), source.end()));
  LoadGivenProgram(r->m, ReadGivenProgram(r->posix, r->dir / "задача.txt"));
  EXPECT_TRUE(r->dev.waits.empty()) << "nothing to answer";
  EXPECT_EQ(r->m.count, 3);
  EXPECT_FALSE(r->m.saved);
  EXPECT_EQ(r->m.fileName, "decimal");
  EXPECT_EQ(r->m.pathName, path);
  EXPECT_TRUE(r->Row(6).starts_with("║    3 halt")) << r->Row(6);

  r = test::MakeFileRig();
  std::string big = "write 1\n";
  big.resize((std::size_t{1} << 20) + 1, '#');
  r->dir.Write("big.txt", std::vector<uint8_t>(big.begin(), big.end()));
  r->dir.Write("big.txt.tur", Records(2));
  r->dev.Key(key::kEnter);
  const GivenProgram given = ReadGivenProgram(r->posix, r->dir / "big.txt");
  LoadGivenProgram(r->m, given);
  EXPECT_TRUE(r->dev.Showed(14, "programa muy grande,"));
  EXPECT_EQ(r->m.count, 0);
  EXPECT_EQ(r->m.fileName, "big");
  ASSERT_EQ(given.errors.size(), 1u);
  EXPECT_TRUE(given.errors[0].ends_with(
      "big.txt: larger than 1 MiB, more than any program or its source can be; nothing read"))
      << given.errors[0];
}

// A folder, a device or a FIFO is never opened to be read (a FIFO would stop the start) and is
// refused with what it is; a folder beside the program file of its name gives way to that file.
TEST(GivenNotAFileTest, SaysWhatItIsAndReadsNothing) {
  struct Case {
    std::string argument;
    const char* message;
  };
  auto r = test::MakeFileRig();
  std::filesystem::create_directory(r->dir.path() / "progs");
  ASSERT_EQ(::mkfifo((r->dir / "pipe").c_str(), 0600), 0);
  const Case cases[] = {{r->dir / "progs", "es un directorio,"},
                        {r->dir / "progs/", "es un directorio,"},
                        {"/dev/null", "es un dispositivo,"},
                        {"/dev/zero", "es un dispositivo,"},
                        {r->dir / "pipe", "es una tubería,"}};
  for (const Case& c : cases) {
    auto s = test::MakeFileRig();
    s->dev.Key(key::kEnter);
    LoadGivenProgram(s->m, ReadGivenProgram(s->fs, c.argument));
    EXPECT_TRUE(s->dev.Showed(14, std::string("│") + c.message + "<RETURN> para  continuar"))
        << c.argument;
    EXPECT_EQ(s->dev.KeysLeft(), 0u) << c.argument;
    EXPECT_EQ(s->m.count, 0) << c.argument;
    EXPECT_EQ(s->fs.Calls(FileCall::kReadAll), 0) << c.argument;
  }

  r->dir.Write("progs.tur", Records(2));
  LoadGivenProgram(r->m, ReadGivenProgram(r->posix, r->dir / "progs"));
  EXPECT_EQ(r->m.count, 2);
  EXPECT_EQ(r->m.fileName, "progs");
  EXPECT_TRUE(r->m.saved);
}

}  // namespace
}  // namespace orv
