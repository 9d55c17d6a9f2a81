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
    EXPECT_EQ(ReadProgramFile(posix, name, LoadMode::kLoad, 0, *work, alphabet, count),
              LoadOutcome::kLoaded);
    for (int i = 1; i <= count; ++i) {
      EXPECT_TRUE(test::SameInstruction((*work)[i], (*program)[i])) << i;
    }
    return count;
  }

  test::TempDir dir;
  std::string path = dir / "";
  PosixFileSystem posix;
  std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
};

TEST_F(RescueFileTest, WritesTheTableBesideTheNameAndLoadsAgain) {
  RescueName name;
  ASSERT_TRUE(Rescue("prog", 2999, name));
  EXPECT_EQ(std::string(name.text.data()), dir / "prog.tur.save");
  EXPECT_EQ(name.length, (dir / "prog.tur.save").size());
  EXPECT_EQ(Load(name.text.data()), 2999);
  struct stat st {};
  ASSERT_EQ(::stat(name.text.data(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "for its owner's eyes until the owner decides";
}

TEST_F(RescueFileTest, NeverOverAnExistingFile) {
  dir.Write("prog.tur.save", {1, 2, 3});
  dir.Write("prog.tur.save.1", {4, 5, 6});
  RescueName name;
  ASSERT_TRUE(Rescue("prog", 3, name));
  EXPECT_EQ(std::string(name.text.data()), dir / "prog.tur.save.2");
  EXPECT_EQ(Load(name.text.data()), 3);
  EXPECT_EQ(dir.Read("prog.tur.save"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dir.Read("prog.tur.save.1"), (std::vector<uint8_t>{4, 5, 6}));
  ASSERT_EQ(::symlink("elsewhere", (dir / "link.tur.save").c_str()), 0);
  ASSERT_TRUE(Rescue("link", 0, name));
  EXPECT_EQ(std::string(name.text.data()), dir / "link.tur.save.1") << "not through a link";
  EXPECT_FALSE(dir.Exists("elsewhere"));
}

TEST_F(RescueFileTest, NamesInTheCodePageBecomeUtf8) {
  RescueName name;
  ASSERT_TRUE(Rescue("año"_cp437, 1, name));
  EXPECT_EQ(std::string(name.text.data()), dir / "año.tur.save");
  EXPECT_TRUE(dir.Exists("año.tur.save"));
}

TEST_F(RescueFileTest, FailsWhereNoFileCanBeMade) {
  RescueName name;
  path = dir / "none/";
  EXPECT_FALSE(Rescue("prog", 1, name));
  path = std::string(255, 'x');
  EXPECT_FALSE(Rescue(std::string(255, 'y'), 1, name)) << "a name too long for the system";
  EXPECT_LT(name.length, kRescueNameCapacity);
}

}  // namespace
}  // namespace orv
