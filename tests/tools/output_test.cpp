/*
 * Checks on the real file system that WriteOutput either puts the whole text in place or gives a
 * reason and leaves what was there. Each test works in a folder of its own and writes through a
 * helper that cuts the failure message down to its reason. It then reads the files back, and most
 * tests also compare the folder's full listing, so a stray temporary file shows up.
 */
#include "tools/tur/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/store/posix_file_system.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run at the same time apart; clearing first
  // removes what a killed run under the same id may have left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tur-output-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Why the text could not be written to `path`: the end of the message after "cannot write it: ".
  std::optional<std::string> Write(const std::string& path, std::string_view text) {
    std::istringstream in;
    std::ostringstream out, err;
    Context context{in, out, err, posix_};
    const auto failed = WriteOutput(path, text, context);
    if (!failed) return std::nullopt;
    constexpr std::string_view kCannot = "cannot write it: ";
    // Relies on the phrase being in the failure message: "... cannot write it: permission denied"
    // gives "permission denied".
    return failed->substr(failed->find(kCannot) + kCannot.size());
  }
  // Nothing but the named files: no temporary file left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
  PosixFileSystem posix_;
};

TEST_F(OutputFileTest, WritesANewFileOfAnyLength) {
  EXPECT_EQ(Write(Path("a.png"), "12345"), std::nullopt);
  EXPECT_EQ(Read(Path("a.png")), "12345");
  EXPECT_EQ(Write(Path("empty"), ""), std::nullopt);
  // Read gives an empty string for a missing file too, so the size is what proves that the file
  // was made.
  EXPECT_EQ(fs::file_size(Path("empty")), 0u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "empty"}));
}

TEST_F(OutputFileTest, ReplacesAFileKeepingItsPermissionsAndTheLinkThatNamesIt) {
  std::ofstream(Path("old.png")) << "a much longer old content";
  ::chmod(Path("old.png").c_str(), 0640);
  fs::create_symlink("old.png", Path("link.png"));
  // The link's relative target is resolved in the link's own folder. The new text is shorter than
  // the old, so an unshortened file would show its old tail.
  EXPECT_EQ(Write(Path("link.png"), "new"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(Path("link.png")));
  EXPECT_EQ(Read(Path("old.png")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(Path("old.png").c_str(), &st), 0);
  // The mask drops the file type bits. 0640 is neither the 0644 usual for a new file under umask
  // 022 nor the 0600 of mkstemp, so it must come from the old file.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"link.png", "old.png"}));
}

TEST_F(OutputFileTest, RefusesWhatItCannotWriteAndLeavesNothingBehind) {
  const auto missing = Write(Path("no/such/dir/a.png"), "x");
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, "no such file or directory");

  fs::create_directory(Path("dir.png"));
  const auto directory = Write(Path("dir.png"), "x");
  ASSERT_TRUE(directory);
  EXPECT_EQ(*directory, "it is a directory");
  EXPECT_TRUE(fs::is_directory(Path("dir.png")));

  // A plain open of a FIFO for writing waits for a reader, so the refusal has to come before that
  // or the test would hang.
  ASSERT_EQ(::mkfifo(Path("fifo.png").c_str(), 0644), 0);
  const auto fifo = Write(Path("fifo.png"), "x");
  ASSERT_TRUE(fifo);
  EXPECT_EQ(*fifo, "it is not an ordinary file");
  EXPECT_EQ(Names(), (std::vector<std::string>{"dir.png", "fifo.png"}));
}

TEST_F(OutputFileTest, LeavesAFileItMayNotWriteAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  std::ofstream(Path("ro.png")) << "old";
  ::chmod(Path("ro.png").c_str(), 0444);
  // The folder itself is writable, so renaming a new file over this one would succeed; the refusal
  // must come from the file's own permissions.
  const auto refused = Write(Path("ro.png"), "new");
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, "permission denied");
  EXPECT_EQ(Read(Path("ro.png")), "old");
}

}  // namespace
}  // namespace orv::tur
