/*
 * Checks that a program can be written to a new rescue file beside its usual place and loaded
 * again by the ordinary loader. The fixture fills the whole table once; each test rescues the
 * first few instructions or all of them, and the helper that loads compares them with the table.
 * The rest concerns the name: it must be free, fit the prompt and stay within its buffer.
 */
#include "files/store/rescue_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "files/file_rig.h"
#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "support/temp_dir.h"
#include "text/cp437.h"

namespace orv {
namespace {

class RescueFileTest : public testing::Test {
 protected:
  RescueFileTest() {
    // Neighbouring slots differ in each field, so a shifted or repeated record is noticed: slot
    // 2999 holds op 5, symbol 183 and target 1.
    for (int i = 1; i <= 2999; ++i) {
      (*program)[i] = {static_cast<uint8_t>(i % 6), static_cast<uint8_t>(i), int16_t(3000 - i)};
    }
  }
  bool Rescue(std::string_view fileName, int16_t count, RescueName& name) {
    return WriteRescueFile(path, fileName, *program, count, name);
  }
  // The rescue file read back as a program.
  int16_t Load(const std::string& name) {
    auto work = std::make_unique<ProgramTable>();
    CharSet alphabet;
    int16_t count = -1;
    // If the load fails, count stays at -1, the comparison is skipped and the caller's check of
    // the count fails too.
    EXPECT_EQ(ReadProgramFile(posix, name, LoadMode::kLoad, 0, *work, alphabet, count),
              LoadOutcome::kLoaded);
    for (int i = 1; i <= count; ++i) {
      EXPECT_TRUE(test::SameInstruction((*work)[i], (*program)[i])) << i;
    }
    return count;
  }

  test::TempDir dir;
  // Ends in a slash, because folder and name are joined without one.
  std::string path = dir / "";
  PosixFileSystem posix;
  std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
};

TEST_F(RescueFileTest, WritesTheTableBesideTheNameAndLoadsAgain) {
  RescueName name;
  ASSERT_TRUE(Rescue("prog", 2999, name));
  EXPECT_EQ(std::string(name.text.data()), dir / "prog-rescue.tur");
  EXPECT_EQ(name.length, (dir / "prog-rescue.tur").size());
  EXPECT_EQ(std::string(name.typed.data()), "prog-rescue");
  EXPECT_EQ(std::string(name.text.data(), name.pathLength), path);
  EXPECT_EQ(Load(name.text.data()), 2999);
  struct stat st {};
  ASSERT_EQ(::stat(name.text.data(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "for its owner's eyes until the owner decides";
}

// The name typed at the prompt loads it: the program file of that name is the rescue, and the
// name fits the prompt's 20 characters.
TEST_F(RescueFileTest, ItsNameTypedAtThePromptLoadsIt) {
  struct Case {
    const char* what;
    std::string fileName;  // CP437
    int taken;             // rescues of that name there already
    std::string typed;     // UTF-8
  };
  // The prompt takes 20 characters and the ending is kept whole, so the name is cut: "-rescue"
  // leaves 13, "-rescue2" 12 and "-rescue10" 11. Without a name the dash goes too.
  const Case cases[] = {
      {"the usual name", "decimal", 0, "decimal-rescue"},
      {"a name that leaves just room", "abcdefghijklm", 0, "abcdefghijklm-rescue"},
      {"the longest name", "abcdefghijklmnopqrst", 0, "abcdefghijklm-rescue"},
      {"a second rescue", "abcdefghijklmnopqrst", 1, "abcdefghijkl-rescue2"},
      {"the tenth", "abcdefghijklmnopqrst", 9, "abcdefghijk-rescue10"},
      {"characters beyond ASCII", "año"_cp437, 0, "año-rescue"},
      {"no name at all", "", 1, "rescue2"},
  };
  for (const Case& c : cases) {
    path = dir / (std::string(c.what) + "/");  // a folder of its own for each
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << c.what;
    RescueName name;
    // The earlier rescues take the names in turn, so after nine of them the next is number 10.
    for (int i = 0; i < c.taken; ++i) ASSERT_TRUE(Rescue(c.fileName, 1, name)) << c.what;
    ASSERT_TRUE(Rescue(c.fileName, 3, name)) << c.what;
    EXPECT_EQ(std::string(name.typed.data(), name.typedLength), c.typed) << c.what;
    // Counted in CP437, where each character is one byte; in UTF-8 the ñ would count twice.
    EXPECT_LE(Utf8ToCp437(c.typed).size(), 20u) << c.what;
    EXPECT_EQ(std::string(name.text.data()), ProgramFilePath(path, Utf8ToCp437(c.typed))) << c.what;
    EXPECT_EQ(Load(name.text.data()), 3) << c.what;
  }
}

TEST_F(RescueFileTest, NeverOverAnExistingFile) {
  dir.Write("prog-rescue.tur", {1, 2, 3});
  dir.Write("prog-rescue2.tur", {4, 5, 6});
  RescueName name;
  ASSERT_TRUE(Rescue("prog", 3, name));
  EXPECT_EQ(std::string(name.text.data()), dir / "prog-rescue3.tur");
  EXPECT_EQ(Load(name.text.data()), 3);
  EXPECT_EQ(dir.Read("prog-rescue.tur"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dir.Read("prog-rescue2.tur"), (std::vector<uint8_t>{4, 5, 6}));
  // The link leads nowhere, yet its name counts as taken; creating a file through it would make
  // "elsewhere".
  ASSERT_EQ(::symlink("elsewhere", (dir / "link-rescue.tur").c_str()), 0);
  ASSERT_TRUE(Rescue("link", 1, name));
  EXPECT_EQ(std::string(name.text.data()), dir / "link-rescue2.tur") << "not through a link";
  EXPECT_FALSE(dir.Exists("elsewhere"));
}

TEST_F(RescueFileTest, FailsWhereNoFileCanBeMade) {
  RescueName name;
  path = dir / "none/";
  EXPECT_FALSE(Rescue("prog", 1, name));
  // Without a slash these 255 letters become part of the file name itself and push it past the
  // usual limit of 255 bytes.
  path = std::string(255, 'x');
  EXPECT_FALSE(Rescue(std::string(255, 'y'), 1, name)) << "a name too long for the system";
  EXPECT_LT(name.length, kRescueNameCapacity);
}

}  // namespace
}  // namespace orv
