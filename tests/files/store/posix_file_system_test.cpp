/*
 * Runs PosixFileSystem against real files in a fresh temporary directory: wildcard search, opening
 * and classifying names, reading and writing through a handle, and the temporary file that a save
 * renames into place. Each call returns a status that is ok or carries an errno value, and its
 * results come back through reference arguments. Reads and writes on a handle share one file
 * position, so the order of the calls decides what the later ones see. For a save the order is
 * create the temporary, write, sync, close, rename, then sync the directory.
 */
#include "files/store/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "support/temp_dir.h"

namespace orv {
namespace {

class PosixFileSystemTest : public testing::Test {
 protected:
  // Walks a search to its end, with the state carrying the place from one call to the next. Any
  // status that is not ok stops the loop, so a failure looks the same as no match.
  std::vector<std::string> Find(const std::string& mask) {
    std::vector<std::string> names;
    FindState state;
    std::string name;
    for (FileStatus s = fs.FindFirst(mask, state, name); s.ok(); s = fs.FindNext(state, name))
      names.push_back(name);
    return names;
  }
  test::TempDir dir;
  PosixFileSystem fs;
};

TEST_F(PosixFileSystemTest, FindListsOrdinaryMatchingFilesInNameOrder) {
  for (const char* n : {"b.tur", "A.TUR", "c.txt", ".hidden.tur", "ab.tur"}) dir.Write(n, {});
  std::filesystem::create_directory(dir.path() / "sub.tur");
  std::filesystem::create_symlink(dir / "b.tur", dir.path() / "link.tur");
  std::filesystem::create_symlink(dir / "gone", dir.path() / "dangling.tur");
  // Case does not matter to the mask. The hidden file, the directory and the link to nothing are
  // left out, while a link to an ordinary file is listed under its own name.
  EXPECT_EQ(Find(dir / "*.tur"),
            (std::vector<std::string>{"A.TUR", "ab.tur", "b.tur", "link.tur"}));
  EXPECT_EQ(Find(dir / "?.*"), (std::vector<std::string>{"A.TUR", "b.tur", "c.txt"}));
}

TEST_F(PosixFileSystemTest, FindListsNamesThatHoldAStar) {
  for (const char* n : {"*x.tur", "a*", "a**b", "plain"}) dir.Write(n, {});
  EXPECT_EQ(Find(dir / "*"), (std::vector<std::string>{"*x.tur", "a*", "a**b", "plain"}));
  // This mask also takes names without a dot, such as "plain".
  EXPECT_EQ(Find(dir / "*.*"), (std::vector<std::string>{"*x.tur", "a*", "a**b", "plain"}));
  EXPECT_EQ(Find(dir / "a*"), (std::vector<std::string>{"a*", "a**b"}));
}

TEST_F(PosixFileSystemTest, FindFindsNothingForAnEmptyMaskADirectoryOrAMissingDirectory) {
  std::filesystem::create_directory(dir.path() / "sub");
  // In turn: no mask, a directory by name, a directory with its trailing slash, a directory that
  // is not there, and a pattern that only "sub" could have matched and does not.
  for (const std::string& mask :
       {std::string(), dir / "sub", dir / "", dir / "none/*.tur", dir / "*.tur"}) {
    FindState state;
    std::string name;
    EXPECT_FALSE(fs.FindFirst(mask, state, name).ok()) << mask;
  }
}

TEST_F(PosixFileSystemTest, OpensOrdinaryFilesOnly) {
  FileHandle f = kNoFile;
  EXPECT_EQ(fs.OpenRead(dir / "missing.tur", f).error(), ENOENT);
  std::filesystem::create_directory(dir.path() / "d.tur");
  EXPECT_FALSE(fs.OpenRead(dir / "d.tur", f).ok());
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a blocking
  // open would hang the test.
  ASSERT_EQ(::mkfifo((dir / "p.tur").c_str(), 0600), 0);
  EXPECT_FALSE(fs.OpenRead(dir / "p.tur", f).ok()) << "a FIFO neither blocks nor opens";
  EXPECT_FALSE(fs.OpenReadWrite(dir / "p.tur", f).ok());
  // A failed open must leave the handle as it was, so a caller can still tell that nothing is
  // open.
  EXPECT_EQ(f, kNoFile);
}

TEST_F(PosixFileSystemTest, TellsWhatANameStandsForWithoutOpeningIt) {
  dir.Write("f.tur", {});
  std::filesystem::create_directory(dir.path() / "d");
  ASSERT_EQ(::mkfifo((dir / "p").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "d", dir.path() / "link");
  const struct {
    std::string path;
    FileKind kind;
  } cases[] = {{dir / "f.tur", FileKind::kOrdinary},
               {dir / "d", FileKind::kDirectory},
               {dir / "link", FileKind::kDirectory},
               {dir / "p", FileKind::kPipe},
               {"/dev/null", FileKind::kDevice}};
  for (const auto& c : cases) {
    // Starting from a kind that no case expects catches a call that succeeds without setting it.
    FileKind kind = FileKind::kOther;
    EXPECT_TRUE(fs.KindOf(c.path, kind).ok()) << c.path;
    EXPECT_EQ(kind, c.kind) << c.path;
  }
  FileKind kind = FileKind::kOther;
  EXPECT_EQ(fs.KindOf(dir / "missing", kind).error(), ENOENT);
}

TEST_F(PosixFileSystemTest, ReadsWholeRecordsToTheEnd) {
  dir.Write("x.tur", {1, 2, 3, 4, 5, 6});
  FileHandle f = kNoFile;
  ASSERT_TRUE(fs.OpenRead(dir / "x.tur", f).ok());
  // Set to the opposite of the expected answer, so the call has to write it.
  bool atEnd = true;
  Record r{};
  ASSERT_TRUE(fs.AtEnd(f, atEnd).ok());
  EXPECT_FALSE(atEnd);
  ASSERT_TRUE(fs.ReadRecord(f, r).ok());
  EXPECT_EQ(r, (Record{1, 2, 3, 4}));
  ASSERT_TRUE(fs.AtEnd(f, atEnd).ok());
  EXPECT_FALSE(atEnd);
  EXPECT_FALSE(fs.ReadRecord(f, r).ok()) << "two bytes are not a record";
  // The failed read still used up the two odd bytes, so the file is now at its end.
  ASSERT_TRUE(fs.AtEnd(f, atEnd).ok());
  EXPECT_TRUE(atEnd);
  EXPECT_TRUE(fs.Close(f).ok());
}

TEST_F(PosixFileSystemTest, FileThatReportsNoSizeIsReadToItsRealEnd) {
  FileHandle f = kNoFile;
  ASSERT_TRUE(fs.OpenRead("/proc/self/auxv", f).ok());  // a size of 0, and content
  bool atEnd = true;
  // An end test that compared the position with the reported size would stop here before the first
  // byte.
  ASSERT_TRUE(fs.AtEnd(f, atEnd).ok());
  EXPECT_FALSE(atEnd);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs.ReadAll(f, bytes, 1 << 20).ok());
  EXPECT_FALSE(bytes.empty());
  // The auxiliary vector is made of pairs of machine words, so a whole read has a length divisible
  // by 8.
  EXPECT_EQ(bytes.size() % 8, 0u);
  EXPECT_TRUE(fs.Close(f).ok());
}

TEST_F(PosixFileSystemTest, RewritesAFileInPlaceAndReadsItWhole) {
  dir.Write("x.tur", {1, 2, 3, 4, 5, 6});
  FileHandle f = kNoFile;
  ASSERT_TRUE(fs.OpenReadWrite(dir / "x.tur", f).ok());
  std::vector<uint8_t> bytes;
  // The limit is inclusive: six bytes are too many for 5 and fit in 6. The refused call must not
  // spoil the read that follows.
  EXPECT_EQ(fs.ReadAll(f, bytes, 5).error(), EFBIG);
  ASSERT_TRUE(fs.ReadAll(f, bytes, 6).ok());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  // The six bytes become 9 9 9 9 5 6, then 7 7 9 9 5 6 after the rewind and the two-byte write,
  // and 7 7 9 once cut to three.
  ASSERT_TRUE(fs.WriteRecord(f, {9, 9, 9, 9}).ok()) << "the read left the position at the start";
  ASSERT_TRUE(fs.Rewind(f).ok());
  const uint8_t two[] = {7, 7};
  ASSERT_TRUE(fs.WriteBytes(f, two).ok());
  ASSERT_TRUE(fs.Truncate(f, 3).ok());
  FileInfo info;
  ASSERT_TRUE(fs.GetInfo(f, info).ok());
  EXPECT_TRUE(fs.SetOwner(f, info.owner, info.group).ok()) << "a file may keep its own owner";
  EXPECT_EQ(info.links, 1u);
  ASSERT_TRUE(fs.Close(f).ok());
  EXPECT_EQ(dir.Read("x.tur"), (std::vector<uint8_t>{7, 7, 9}));
}

TEST_F(PosixFileSystemTest, TempFileIsHiddenBesideTheTargetWithTheUsualMode) {
  FileHandle f = kNoFile;
  std::string temp;
  ASSERT_TRUE(fs.CreateTemp(dir / "prog.tur", f, temp).ok());
  EXPECT_EQ(std::filesystem::path(temp).parent_path(), dir.path());
  // The leading dot keeps an unfinished save out of the file lists, since the search skips hidden
  // names.
  EXPECT_EQ(std::filesystem::path(temp).filename().string()[0], '.');
  FileInfo info;
  ASSERT_TRUE(fs.GetInfo(f, info).ok());
  // The process mask can only be read by setting it, so it is put back at once. With a mask of 022
  // the expected mode is 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.mode, 0666u & ~mask);
  ASSERT_TRUE(fs.WriteRecord(f, {9, 8, 7, 6}).ok());
  // The data is flushed before the rename, so that after a crash the final name does not stand for
  // a file whose contents never reached the disk. The directory's sync then does the same for the
  // rename itself.
  ASSERT_TRUE(fs.Sync(f).ok());
  ASSERT_TRUE(fs.Close(f).ok());
  ASSERT_TRUE(fs.Rename(temp, dir / "prog.tur").ok());
  EXPECT_TRUE(fs.SyncDirectory(dir / "prog.tur").ok());
  EXPECT_EQ(dir.Read("prog.tur"), (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_TRUE(fs.Remove(dir / "prog.tur").ok());
  EXPECT_FALSE(fs.Remove(dir / "prog.tur").ok());
}

// A save's temporary that a killed process left is removed by the next save of that name once
// it is old; nothing else is, however like it.
TEST_F(PosixFileSystemTest, TempFileOfTheSameNameLeftLongAgoGoesWithTheNextOne) {
  struct Case {
    const char* name;
    bool old;
    bool removed;
  };
  // Only a dot, the target's name, a dot and exactly six letters or digits qualify. The last entry
  // starts like a match, but "bak.Ab12Cd" is no such ending; it would be a temporary of
  // prog.tur.bak.
  const Case cases[] = {
      {".prog.tur.Ab12Cd", true, true},    // a leftover
      {".prog.tur.Xy34Zw", false, false},  // a save under way, perhaps another process's
      {".prog.tur.Ab12C", true, false},    // too short for the pattern
      {".prog.tur.Ab12Cde", true, false},  // too long
      {".prog.tur.Ab12C-", true, false},   // not a letter or digit
      {"prog.tur.Ab12Cd", true, false},    // not hidden
      {".other.tur.Ab12Cd", true, false},  // another name's
      {".prog.tur.bak.Ab12Cd", true, false},
  };
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const Case& c : cases) {
    dir.Write(c.name, {1});
    // The files not marked old keep the time of their writing just now, which stands for a save
    // still in progress.
    if (c.old) std::filesystem::last_write_time(dir.path() / c.name, longAgo);
  }
  // Neither a folder nor a link of the pattern is a file the save made, even one to an old file.
  std::filesystem::create_directory(dir.path() / ".prog.tur.Dir123");
  std::filesystem::last_write_time(dir.path() / ".prog.tur.Dir123", longAgo);
  dir.Write("target", {1});
  std::filesystem::last_write_time(dir.path() / "target", longAgo);
  std::filesystem::create_symlink(dir / "target", dir.path() / ".prog.tur.Lnk123");

  FileHandle f = kNoFile;
  std::string temp;
  // Creating the new temporary is what clears out the old ones; no separate call does it.
  ASSERT_TRUE(fs.CreateTemp(dir / "prog.tur", f, temp).ok());
  ASSERT_TRUE(fs.Close(f).ok());
  for (const Case& c : cases) EXPECT_EQ(dir.Exists(c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / ".prog.tur.Dir123"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / ".prog.tur.Lnk123"));
  EXPECT_TRUE(std::filesystem::exists(temp));
}

// The temporary name adds a dot and six letters; where the final name leaves no room for them it
// is shortened, never in the middle of a character.
TEST_F(PosixFileSystemTest, TempFileBesideTheLongestNameFitsTheSystem) {
  struct Case {
    const char* what;
    std::string name;
  };
  // The two dots and six characters add 8 bytes to the name, and a file name may have 255. So 247
  // bytes just fit and 248 do not. In the last case a cut at 247 bytes would keep 244 letters, one
  // whole ñ and the first byte of the next.
  const Case cases[] = {
      {"room for the temporary name", std::string(247, 'a')},
      {"one byte short of room", std::string(248, 'a')},
      {"the longest name", std::string(255, 'a')},
      {"UTF-8 at the cut", std::string(244, 'a') + "ñññññ"},
  };
  for (const Case& c : cases) {
    FileHandle f = kNoFile;
    std::string temp;
    ASSERT_TRUE(fs.CreateTemp(dir / c.name, f, temp).ok()) << c.what;
    ASSERT_TRUE(fs.Close(f).ok());
    const std::string base = std::filesystem::path(temp).filename().string();
    EXPECT_LE(base.size(), 255u) << c.what;
    EXPECT_EQ(base.substr(0, 7), ".aaaaaa") << c.what;
    // The last seven bytes are a dot and six characters, so this is the last byte kept of the
    // target's name. A byte with both top bits set begins a UTF-8 character, and standing last it
    // would have lost its rest.
    EXPECT_NE(static_cast<unsigned char>(base[base.size() - 8]) & 0xC0, 0xC0u)
        << c.what << ": no character cut in two";
    // Only the temporary name is shortened; the file still ends up under its full name.
    ASSERT_TRUE(fs.Rename(temp, dir / c.name).ok()) << c.what;
  }
}

}  // namespace
}  // namespace orv
