/*
 * Checks saving and loading of program files, stored as 4-byte records, in a real temporary
 * directory. Calls go through a layer over the POSIX file system that can make a chosen call fail
 * and that counts and lists the calls made. The fixture keeps the program to save apart from the
 * table a load fills, so a round trip can be compared slot by slot. Besides the outcome, the tests
 * look at what is left on disk: bytes, names, inode, owner and mode. Two tests need root and one
 * needs another user, and they skip themselves otherwise.
 */
#include "files/store/program_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "files/file_rig.h"
#include "files/store/posix_file_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "text/cp437.h"

namespace orv {
namespace {

using test::Records;

// A record is the op, the symbol, then the target's low and high byte: 2999 is 0x0BB7 and gives B7
// 0B, -2 is 0xFFFE and gives FE FF. The round trip takes op 9 and both ends of int16_t too, so
// coding must pass values through without judging them.
TEST(RecordTest, LittleEndianTargetAndEveryField) {
  EXPECT_EQ(EncodeRecord({OpGoto, 'x', 7}), (Record{0, 'x', 7, 0}));
  EXPECT_EQ(EncodeRecord({OpIf, '1', 2999}), (Record{1, '1', 0xB7, 0x0B}));
  EXPECT_EQ(EncodeRecord({OpWrite, 0xA4, -2}), (Record{5, 0xA4, 0xFE, 0xFF}));
  for (const Instruction in :
       {Instruction{OpGoto, 'x', 7}, Instruction{9, 0xFF, -32768}, Instruction{OpHalt, 0, 32767}}) {
    const Instruction back = DecodeRecord(EncodeRecord(in));
    EXPECT_EQ(back.op, in.op);
    EXPECT_EQ(back.symbol, in.symbol);
    EXPECT_EQ(back.target, in.target);
  }
}

// The folder is put before the name with no separator added, so a caller has to supply the slash:
// "progs" and "x" give "progsx.tur". The name comes in as CP437 and the path goes out as UTF-8,
// where the ñ grows from one byte to two.
TEST(ProgramFilePathTest, JoinsAsTheyStandInUtf8) {
  EXPECT_EQ(ProgramFilePath("", "decimal"), "decimal.tur");
  EXPECT_EQ(ProgramFilePath("progs/", "x"), "progs/x.tur");
  EXPECT_EQ(ProgramFilePath("progs", "x"), "progsx.tur");
  EXPECT_EQ(ProgramFilePath("", "año"_cp437), "año.tur");
}

class ProgramFileTest : public testing::Test {
 protected:
  // Loads into work, never into program. The count parameter hides the member of that name: it is
  // how many instructions the table already holds, which matters when appending.
  LoadOutcome Read(const std::string& name, LoadMode mode = LoadMode::kLoad, int16_t count = 0) {
    return ReadProgramFile(faulty, dir / name, mode, count, *work, alphabet, newCount);
  }
  // Saves as many instructions as the member count says, so a test has to set count first; left at
  // 0 it saves an empty program.
  SaveOutcome Write(const std::string& name) {
    return WriteProgramFile(faulty, dir / name, *program, count);
  }
  // The directory holds exactly these names: no temporary file was left behind.
  void ExpectOnly(std::vector<std::string> names) {
    auto found = dir.Names();
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names);
  }

  test::TempDir dir;
  PosixFileSystem posix;
  // Members are initialised in the order they are declared, so posix must stand before the wrapper
  // built from it.
  FaultyFileSystem faulty{posix};
  // Instructions are numbered from 1, so the tests fill and compare from slot 1 and leave slot 0
  // out.
  std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
  std::unique_ptr<ProgramTable> work = std::make_unique<ProgramTable>();
  int16_t count = 0;
  // Starts with a space so that a test can tell a load that replaced the alphabet from one that
  // left it alone.
  CharSet alphabet{' '};
  // No program has -1 instructions, so a -1 still here after a load shows that no count was
  // reported.
  int16_t newCount = -1;
};

TEST_F(ProgramFileTest, SaveThenLoadGivesTheSameTable) {
  (*program)[1] = {OpWrite, 'a', 0x1234};
  (*program)[2] = {OpIf, 'b', 1};
  (*program)[3] = {OpGoto, 'z', 7};
  (*program)[4] = {OpHalt, 0, 0};
  count = 4;
  ASSERT_EQ(Write("p.tur"), SaveOutcome::kSaved);
  const auto bytes = dir.Read("p.tur");
  ASSERT_EQ(bytes.size(), 16u);
  // Record n starts at byte (n - 1) * 4, so the goto in slot 3 takes bytes 8 to 11, its target 7
  // with the low byte first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
            (std::vector<uint8_t>{0, 'z', 7, 0}));
  ASSERT_EQ(Read("p.tur"), LoadOutcome::kLoaded);
  EXPECT_EQ(newCount, 4);
  EXPECT_TRUE(std::equal(program->begin() + 1, program->begin() + 5, work->begin() + 1,
                         test::SameInstruction));
  EXPECT_EQ(alphabet, (CharSet{'a', 'b'})) << "only the file's ifs and writes, not even the space";
  ExpectOnly({"p.tur"});
}

// The count is still 0 from the fixture. Zero bytes is a valid program, not a format error, and
// loading it still replaces the alphabet: the space it began with is gone.
TEST_F(ProgramFileTest, EmptyProgramIsAnEmptyFile) {
  ASSERT_EQ(Write("e.tur"), SaveOutcome::kSaved);
  EXPECT_TRUE(dir.Read("e.tur").empty());
  ASSERT_EQ(Read("e.tur"), LoadOutcome::kLoaded);
  EXPECT_EQ(newCount, 0);
  EXPECT_TRUE(alphabet.Empty());
}

TEST_F(ProgramFileTest, LoadJudgesTheFileByItsLength) {
  struct Case {
    std::size_t bytes;
    LoadOutcome outcome;
  };
  // The table takes 2999 instructions, so 11996 bytes fit and 12000 do not. 43 bytes are ten
  // records and 3 bytes over, which is a format error and not a program of ten.
  const Case cases[] = {
      {0, LoadOutcome::kLoaded},
      {4 * 2999, LoadOutcome::kLoaded},  // a full table loads again
      {4 * 3000, LoadOutcome::kTooBig},
      {4 * 5000, LoadOutcome::kTooBig},
      {4 * 10 + 3, LoadOutcome::kIllegalFormat},
      {1, LoadOutcome::kIllegalFormat},
  };
  for (const Case& c : cases) {
    // Each case cuts the same 5000 records to its own length, so length is the one thing that
    // differs between cases.
    auto bytes = Records(3000 + 2000);
    bytes.resize(c.bytes);
    dir.Write("f.tur", bytes);
    // Set back each time, or a refused load would be checked against the count of the case before
    // it.
    newCount = -1;
    EXPECT_EQ(Read("f.tur"), c.outcome) << c.bytes;
    EXPECT_EQ(newCount, c.outcome == LoadOutcome::kLoaded ? int16_t(c.bytes / 4) : -1) << c.bytes;
  }
}

// A load that finds no file returns with the alphabet untouched, unlike the load of an empty file,
// which clears it.
TEST_F(ProgramFileTest, MissingFileLeavesTheAlphabet) {
  EXPECT_EQ(Read("none.tur"), LoadOutcome::kNoSuchFile);
  EXPECT_EQ(alphabet, CharSet{' '});
}

TEST_F(ProgramFileTest, LoadOpensForReadingOnly) {
  dir.Write("ro.tur", Records(2));
  std::filesystem::permissions(dir / "ro.tur", std::filesystem::perms::owner_read);
  EXPECT_EQ(Read("ro.tur"), LoadOutcome::kLoaded);
  // Root may open an owner-read file for writing, so the outcome alone would prove nothing when
  // the tests run as root. The call counts show it for any user.
  EXPECT_EQ(faulty.Calls(FileCall::kOpenRead), 1);
  EXPECT_EQ(faulty.Calls(FileCall::kOpenReadWrite), 0);
  faulty.Fail(FileCall::kOpenRead, 0, EACCES);
  EXPECT_EQ(Read("ro.tur"), LoadOutcome::kNoSuchFile) << "a file that cannot be read";
}

TEST_F(ProgramFileTest, ReadFailuresAreIllegalFormat) {
  dir.Write("f.tur", Records(5));
  // The number is how many calls pass before one fails: here two records are read and the third
  // read fails, in the middle of a file of five.
  faulty.Fail(FileCall::kReadRecord, 2);
  EXPECT_EQ(Read("f.tur"), LoadOutcome::kIllegalFormat);
  faulty.Fail(FileCall::kAtEnd, 3);
  EXPECT_EQ(Read("f.tur"), LoadOutcome::kIllegalFormat);
  faulty.Fail(FileCall::kClose);
  EXPECT_EQ(Read("f.tur"), LoadOutcome::kLoaded) << "everything was read before the close";
  // Covers the failed loads above as well: each open is matched by a close even when reading
  // stopped halfway.
  EXPECT_EQ(faulty.Calls(FileCall::kClose), faulty.Calls(FileCall::kOpenRead)) << "always closed";
}

// Loaded behind 10 instructions, the file's goto and if targets move up by 10 where the result is
// still a slot: 3 becomes 13 and 1 becomes 11, while 2999 would become 3009 and stays. Targets of
// other ops are kept. The alphabet comes from the file's write and if alone, so neither the goto's
// 'q' nor the old program's 'h' is in it.
TEST_F(ProgramFileTest, AppendMovesTheTargetsThatStillFit) {
  std::vector<uint8_t> file;
  for (Record r : {Record{OpGoto, 'q', 3, 0}, Record{OpGoto, 0, 0xB7, 0x0B} /* 2999 */,
                   Record{OpWrite, 'a', 77, 0}, Record{OpIf, 'b', 1, 0}, Record{OpLeft, 'c', 5, 0},
                   Record{9, 'd', 4, 0}})
    for (uint8_t b : r) file.push_back(b);  // not insert(): GCC 12 in Release sees an overflow
  dir.Write("a.tur", file);
  // Each old instruction has its own slot number as target, so moving the old program's targets
  // too could be seen: slot 10 would then hold 20.
  for (int i = 1; i <= 10; ++i) (*work)[i] = {OpHalt, 'h', static_cast<int16_t>(i)};
  ASSERT_EQ(Read("a.tur", LoadMode::kAppend, 10), LoadOutcome::kLoaded);
  EXPECT_EQ(newCount, 16);
  EXPECT_EQ((*work)[10].target, 10) << "the old program stays as it was";
  EXPECT_EQ((*work)[11].target, 13);
  EXPECT_EQ((*work)[11].symbol, 'q');
  EXPECT_EQ((*work)[12].target, 2999) << "2999 + 10 is past the table";
  EXPECT_EQ((*work)[13].target, 77) << "a write's unused target is kept as read";
  EXPECT_EQ((*work)[14].target, 11);
  EXPECT_EQ((*work)[15].target, 5);
  EXPECT_EQ((*work)[16].op, 9) << "an unknown op is taken as it comes";
  EXPECT_EQ(alphabet, (CharSet{'a', 'b'}));
}

// The exact edge of the relocation: a target that lands on 2999, the last slot, is moved there;
// one that would land on 3000 keeps its target as read, for a goto and an if alike.
TEST_F(ProgramFileTest, AppendMovesATargetOntoTheLastSlotAndNoFurther) {
  std::vector<uint8_t> file;
  // Both edge values are given to both ops, so a limit that is off by one, or applied to one op
  // alone, shows up.
  for (Record r : {Record{OpGoto, 0, 0xAD, 0x0B} /* 2989 */, Record{OpGoto, 0, 0xAE, 0x0B},
                   Record{OpIf, 'b', 0xAD, 0x0B}, Record{OpIf, 'b', 0xAE, 0x0B} /* 2990 */})
    for (uint8_t b : r) file.push_back(b);
  dir.Write("a.tur", file);
  for (int i = 1; i <= 10; ++i) (*work)[i] = {OpHalt, 'h', static_cast<int16_t>(i)};
  ASSERT_EQ(Read("a.tur", LoadMode::kAppend, 10), LoadOutcome::kLoaded);
  EXPECT_EQ(newCount, 14);
  EXPECT_EQ((*work)[11].target, 2999) << "2989 + 10 is the last slot";
  EXPECT_EQ((*work)[12].target, 2990) << "2990 + 10 is past it";
  EXPECT_EQ((*work)[13].target, 2999);
  EXPECT_EQ((*work)[14].target, 2990);
}

// The limit holds for the sum, not for the file: 2000 + 999 is 2999 and fills the last slot, while
// 1000 records, which would load alone, make 3000 and are refused with the count left as it was.
TEST_F(ProgramFileTest, AppendFillsTheTableToTheLastSlot) {
  dir.Write("k.tur", Records(999));
  EXPECT_EQ(Read("k.tur", LoadMode::kAppend, 2000), LoadOutcome::kLoaded);
  EXPECT_EQ(newCount, 2999);
  dir.Write("k.tur", Records(1000));
  newCount = -1;
  EXPECT_EQ(Read("k.tur", LoadMode::kAppend, 2000), LoadOutcome::kTooBig);
  EXPECT_EQ(newCount, -1);
}

// Every way the writing can fail ends with the old file exactly as it was and no stray file.
TEST_F(ProgramFileTest, FailedSaveKeepsTheOldFile) {
  struct Case {
    FileCall call;
    int skip;
  };
  // Skipping 50 writes fails the 51st of 100 records, with part of the new file already written.
  // Skipping one close lets the old file's close after the first look pass and fails that of the
  // new file, where a late write error may be reported.
  const Case cases[] = {
      {FileCall::kWriteRecord, 0}, {FileCall::kWriteRecord, 50}, {FileCall::kSetMode, 0},
      {FileCall::kSync, 0},        {FileCall::kClose, 1},        {FileCall::kRename, 0},
      {FileCall::kGetInfo, 0},
  };
  // Twelve bytes with another op and symbol than the 400 bytes being saved, so any trace of the
  // new program in the old file shows.
  const auto old = Records(3, {OpLeft, 'o', 1, 2});
  count = 100;
  for (int i = 1; i <= count; ++i) (*program)[i] = {OpWrite, 'n', 0};
  for (const Case& c : cases) {
    dir.Write("p.tur", old);
    faulty.Fail(c.call, c.skip);
    EXPECT_EQ(Write("p.tur"), SaveOutcome::kWriteFailed) << static_cast<int>(c.call);
    EXPECT_EQ(dir.Read("p.tur"), old) << static_cast<int>(c.call);
    ExpectOnly({"p.tur"});
  }
}

TEST_F(ProgramFileTest, FileThatCannotBeMadeOrWrittenIsNotCreated) {
  count = 1;
  const auto old = Records(2);
  dir.Write("p.tur", old);
  // Replacing a file by rename needs permission on the directory, not on the file. The save
  // therefore opens the old file for writing first and stops when that is refused, before it makes
  // a temporary file; otherwise a write-protected file would be replaced.
  faulty.Fail(FileCall::kOpenReadWrite, 0, EACCES);  // as for a file that may not be written
  EXPECT_EQ(Write("p.tur"), SaveOutcome::kNotCreated);
  EXPECT_EQ(faulty.Calls(FileCall::kCreateTemp), 0);
  EXPECT_EQ(dir.Read("p.tur"), old);
  // A new file, in a directory that may not be written.
  faulty.Fail(FileCall::kCreateTemp, 0, EACCES);
  // With no old file there is nothing to write over, so a refused temporary file ends the save
  // here, whereas the next test shows it falling back to writing in place.
  EXPECT_EQ(Write("new.tur"), SaveOutcome::kNotCreated);
  EXPECT_EQ(Write("none/p.tur"), SaveOutcome::kNotCreated);
  ExpectOnly({"p.tur"});
}

// Where a new file cannot take the old one's place with all it had, the old file is written over
// and stays the same file: its every name, owner, group and permission bits.
TEST_F(ProgramFileTest, FileThatANewOneCannotReplaceIsWrittenInPlace) {
  struct Case {
    const char* what;
    FileCall call;  // the call that says no, as it would for a user other than root
    int error;
    // A rename would move just one name to the new file and leave the other on the old program, so
    // a second name calls for writing in place though no call fails.
    bool hardLink;
  };
  const Case cases[] = {
      {"a directory that may not be written", FileCall::kCreateTemp, EACCES, false},
      {"a full disk", FileCall::kCreateTemp, ENOSPC, false},
      {"another user's file in a sticky directory", FileCall::kRename, EPERM, false},
      {"a file of another owner or group", FileCall::kSetOwner, EPERM, false},
      {"a file with a second name", FileCall::kRename, 0, true},
  };
  count = 2;
  (*program)[1] = {OpWrite, 'n', 0};
  (*program)[2] = {OpHalt, 0, 0};
  const std::vector<uint8_t> saved = {OpWrite, 'n', 0, 0, OpHalt, 0, 0, 0};
  for (const Case& c : cases) {
    dir.Write("p.tur", Records(5));  // longer than the new program, so it must be cut
    ::chmod((dir / "p.tur").c_str(), 0604);
    if (c.hardLink) {
      ASSERT_EQ(::link((dir / "p.tur").c_str(), (dir / "other.tur").c_str()), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat((dir / "p.tur").c_str(), &before), 0);
    faulty.ClearFaults();
    if (c.error != 0) faulty.Fail(c.call, 0, c.error);
    EXPECT_EQ(Write("p.tur"), SaveOutcome::kSaved) << c.what;
    struct stat after {};
    ASSERT_EQ(::stat((dir / "p.tur").c_str(), &after), 0);
    // The same inode number proves the old file was written over, since a file renamed into its
    // place would bring its own.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_mode & 07777, 0604u) << c.what;
    EXPECT_EQ(dir.Read("p.tur"), saved) << c.what;
    if (c.hardLink) {
      EXPECT_EQ(dir.Read("other.tur"), saved) << "the other name has the new program too";
      ExpectOnly({"p.tur", "other.tur"});
      std::filesystem::remove(dir / "other.tur");
    } else {
      ExpectOnly({"p.tur"});
    }
  }
}

// Every way the writing in place can fail puts back what the file held, byte for byte.
TEST_F(ProgramFileTest, FailedSaveInPlaceKeepsTheOldFile) {
  struct Case {
    FileCall call;
    int skip;
  };
  // The faults hit each stage: before anything is changed (reading the old bytes, rewinding),
  // during the writes, and after them. With 50 records written, 200 bytes lie over a file of 11,
  // so putting it back means restoring both its bytes and its length.
  const Case cases[] = {
      {FileCall::kReadAll, 0},      {FileCall::kRewind, 0},   {FileCall::kWriteRecord, 0},
      {FileCall::kWriteRecord, 50}, {FileCall::kTruncate, 0}, {FileCall::kSync, 0},
  };
  // Two records and 3 bytes over: they can come back whole only if the old content is held as raw
  // bytes and not as decoded instructions.
  const std::vector<uint8_t> old = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // not even whole records
  count = 100;
  for (int i = 1; i <= count; ++i) (*program)[i] = {OpWrite, 'n', 0};
  dir.Write("p.tur", old);
  // The second name is what sends each save down the path that writes in place.
  ASSERT_EQ(::link((dir / "p.tur").c_str(), (dir / "other.tur").c_str()), 0);
  for (const Case& c : cases) {
    faulty.Fail(c.call, c.skip);
    EXPECT_EQ(Write("p.tur"), SaveOutcome::kWriteFailed) << static_cast<int>(c.call);
    EXPECT_EQ(dir.Read("p.tur"), old) << static_cast<int>(c.call);
    EXPECT_EQ(dir.Read("other.tur"), old) << static_cast<int>(c.call);
    EXPECT_EQ(faulty.Calls(FileCall::kClose), faulty.Calls(FileCall::kOpenReadWrite));
    faulty.ClearFaults();
  }
  ExpectOnly({"p.tur", "other.tur"});
}

// The order of a save's calls is what makes it safe: the new bytes reach the disk (sync) before
// the new file takes the old one's name, and the directory that now holds that name follows it to
// the disk; written in place, the file is cut to its new length before its bytes are flushed.
struct SaveOrderCase {
  const char* name;
  bool oldFile;
  bool secondName;    // the old file has another name, so only a rewrite in place keeps it
  int renameError;    // what the rename answers; 0 when it is made
  const char* calls;  // the calls of the save in their order
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it
// the struct would be shown as a dump of its bytes.
void PrintTo(const SaveOrderCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SaveOrderTest : public ProgramFileTest, public testing::WithParamInterface<SaveOrderCase> {};

TEST_P(SaveOrderTest, FlushesTheFileBeforeItsNameAndTheDirectoryAfter) {
  const SaveOrderCase& c = GetParam();
  if (c.oldFile) dir.Write("p.tur", Records(5));
  if (c.secondName) {
    ASSERT_EQ(::link((dir / "p.tur").c_str(), (dir / "other.tur").c_str()), 0);
  }
  if (c.renameError != 0) faulty.Fail(FileCall::kRename, 0, c.renameError);
  count = 2;
  (*program)[1] = {OpWrite, 'n', 0};
  (*program)[2] = {OpHalt, 0, 0};
  ASSERT_EQ(Write("p.tur"), SaveOutcome::kSaved);
  // The whole sequence is compared as one string, so an extra, left out or swapped call fails the
  // test even where the file ends up right.
  EXPECT_EQ(faulty.CallsInOrder(), c.calls);
  EXPECT_EQ(dir.Read("p.tur"), (std::vector<uint8_t>{OpWrite, 'n', 0, 0, OpHalt, 0, 0, 0}));
}

// The first open finds out whether an old file is there and may be written; get-info and close
// follow only if it is. The owner is set before the writes and the mode after them, because
// changing the owner and writing can both clear set-id bits. A second name is known from get-info,
// so no temporary file is made, while a refused rename comes late, after a complete new file that
// must be removed first. The names become part of the test names, so they must be unique and
// without spaces.
INSTANTIATE_TEST_SUITE_P(
    Saves, SaveOrderTest,
    testing::Values(
        SaveOrderCase{"NewFile", false, false, 0,
                      "resolve-link open-rw create-temp write-record write-record sync close "
                      "rename sync-directory"},
        SaveOrderCase{"OverAnOldFile", true, false, 0,
                      "resolve-link open-rw get-info close create-temp set-owner write-record "
                      "write-record set-mode sync close rename sync-directory"},
        SaveOrderCase{"InPlaceForAFileWithASecondName", true, true, 0,
                      "resolve-link open-rw get-info close open-rw read-all rewind write-record "
                      "write-record truncate sync close"},
        SaveOrderCase{"InPlaceAfterARefusedRename", true, false, EPERM,
                      "resolve-link open-rw get-info close create-temp set-owner write-record "
                      "write-record set-mode sync close rename remove open-rw read-all rewind "
                      "write-record write-record truncate sync close"}),
    [](const testing::TestParamInfo<SaveOrderCase>& info) { return info.param.name; });

// Writing in place depends on holding the old content in memory to put it back after a failure. At
// 17 MiB the save gives up instead, and it must do so before the first record is written, as the
// count of zero shows.
TEST_F(ProgramFileTest, FileTooLargeToHoldIsNotWrittenInPlace) {
  dir.Write("big.tur", {});
  std::filesystem::resize_file(dir / "big.tur", 17 * 1024 * 1024);  // sparse: quick to make
  ASSERT_EQ(::link((dir / "big.tur").c_str(), (dir / "other.tur").c_str()), 0);
  count = 1;
  EXPECT_EQ(Write("big.tur"), SaveOutcome::kWriteFailed);
  EXPECT_EQ(std::filesystem::file_size(dir / "big.tur"), 17u * 1024 * 1024);
  EXPECT_EQ(faulty.Calls(FileCall::kWriteRecord), 0);
}

TEST_F(ProgramFileTest, SaveKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const uid_t nobody = 65534;
  dir.Write("p.tur", Records(2));
  ASSERT_EQ(::chown((dir / "p.tur").c_str(), nobody, nobody), 0);
  count = 1;
  // The new file is made by root and would belong to root unless it were handed to the old owner.
  // One record over a file of two makes the size of 4 below proof that the save took place.
  ASSERT_EQ(Write("p.tur"), SaveOutcome::kSaved);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "p.tur").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody);
  EXPECT_EQ(st.st_gid, nobody);
  EXPECT_EQ(st.st_size, 4);
}

// The kernel clears the set-id bits of a file written by anyone but root, so the test saves as
// another user, the file's owner, in a child process.
TEST_F(ProgramFileTest, SaveKeepsTheSetIdBitsOfAFileItsOwnerSaves) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can save as a second user, the file's owner";
  const uid_t nobody = 65534;
  struct Case {
    const char* what;
    unsigned mode;
    bool secondName;  // so the file is written over in place
  };
  const Case cases[] = {
      {"set-group-id, a new file in its place", 02775, false},
      {"set-user-id, a new file in its place", 04755, false},
      {"both, written in place", 06775, true},
  };
  // The child creates its temporary file and renames it in this directory, so the directory must
  // belong to the user it becomes.
  ASSERT_EQ(::chown(dir.path().c_str(), nobody, nobody), 0);
  count = 1;
  for (const Case& c : cases) {
    dir.Write("p.tur", Records(2));
    ASSERT_EQ(::chown((dir / "p.tur").c_str(), nobody, nobody), 0);
    // The mode is set after the owner because a chown can clear the set-id bits.
    ASSERT_EQ(::chmod((dir / "p.tur").c_str(), c.mode), 0);
    if (c.secondName) {
      ASSERT_EQ(::link((dir / "p.tur").c_str(), (dir / "other.tur").c_str()), 0);
    }
    // Giving up root cannot be undone, and the parent still needs it to prepare the next case, so
    // a child does the saving.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The groups go before the user: once setuid has succeeded, the process may no longer change
      // them. The child leaves by _exit with 0 for saved, 1 for a failed save and 2 if it could
      // not change user, so it neither returns into the test runner nor flushes output buffers
      // copied from the parent.
      const bool dropped =
          ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
      ::_exit(!dropped ? 2 : Write("p.tur") == SaveOutcome::kSaved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The message prints the raw wait status, with the exit code in its second byte: 256 means the
    // save failed, 512 that the user could not be changed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << status;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "p.tur").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
    EXPECT_EQ(st.st_size, 4) << c.what;
    // Removing a name that is not there is no error, so this also serves the cases without a
    // second name.
    std::filesystem::remove(dir / "other.tur");
  }
}

TEST_F(ProgramFileTest, FileThatReportsNoSizeLoadsToItsRealEnd) {
  // The kernel gives this file a size of 0; its content is whole 8-byte words.
  const std::string path = "/proc/self/auxv";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(bytes.empty());
  // Checks the premise: a loader that trusted the reported size would take this file for an empty
  // program and give a count of 0.
  ASSERT_EQ(std::filesystem::file_size(path), 0u);
  ASSERT_EQ(ReadProgramFile(faulty, path, LoadMode::kLoad, 0, *work, alphabet, newCount),
            LoadOutcome::kLoaded);
  ASSERT_EQ(newCount, static_cast<int16_t>(bytes.size() / 4));
  // The last record is made of the file's last four bytes, so comparing it shows that reading went
  // on to the true end without slipping.
  EXPECT_EQ(EncodeRecord((*work)[newCount]),
            (Record{bytes[bytes.size() - 4], bytes[bytes.size() - 3], bytes[bytes.size() - 2],
                    bytes.back()}));
}

// Here the kernel itself refuses the open. The directory may still be written, so a save that
// skipped that open could rename a new file over this one.
TEST_F(ProgramFileTest, ReadOnlyFileOnDiskIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file; the injected case covers it";
  dir.Write("p.tur", Records(2));
  ::chmod((dir / "p.tur").c_str(), 0444);
  count = 1;
  EXPECT_EQ(Write("p.tur"), SaveOutcome::kNotCreated);
  EXPECT_EQ(dir.Read("p.tur"), Records(2));
}

// The save puts a newly made file in the old one's place, so the old mode has to be carried over
// to it.
TEST_F(ProgramFileTest, SaveKeepsThePermissionBits) {
  dir.Write("p.tur", Records(2));
  ::chmod((dir / "p.tur").c_str(), 0640);
  count = 1;
  ASSERT_EQ(Write("p.tur"), SaveOutcome::kSaved);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "p.tur").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_size, 4);
}

TEST_F(ProgramFileTest, SaveThroughALinkReplacesTheFileItNames) {
  ASSERT_EQ(::mkdir((dir / "keep").c_str(), 0755), 0);
  dir.Write("keep/p.tur", Records(3));
  // A relative link is read from the folder that holds it, not from the process's working
  // directory. A save that renamed onto the link's own path would turn the link into a plain file
  // and leave the old program in keep.
  ASSERT_EQ(::symlink("keep/p.tur", (dir / "link.tur").c_str()), 0);
  count = 1;
  ASSERT_EQ(Write("link.tur"), SaveOutcome::kSaved);
  struct stat st {};
  // lstat looks at the link itself, while the stat below follows a path to its file.
  ASSERT_EQ(::lstat((dir / "link.tur").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  ASSERT_EQ(::stat((dir / "keep/p.tur").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4) << "the file it names holds the new program";
  ExpectOnly({"keep", "link.tur"});
}

TEST_F(ProgramFileTest, SaveSurvivesAFailedDirectoryFlushOrCleanup) {
  count = 1;
  // The directory is flushed after the rename, when the new program already has its name, so a
  // failure there no longer changes the outcome.
  faulty.Fail(FileCall::kSyncDirectory);
  EXPECT_EQ(Write("p.tur"), SaveOutcome::kSaved) << "the file is in place already";
  // A rename that fails without one of the errors that allow writing in place ends the save. The
  // removal of the temporary file fails as well, so a stray file may remain and the directory is
  // not checked here.
  faulty.Fail(FileCall::kRename);
  faulty.Fail(FileCall::kRemove);
  EXPECT_EQ(Write("p.tur"), SaveOutcome::kWriteFailed);
}

}  // namespace
}  // namespace orv
