// The tur that a new user meets: a source given where a program file was meant, standard input
// and output, help for each command, the same words for the same trouble, names that cannot
// harm the terminal, bounded input, and a long run that shows its progress and stops on Ctrl-C.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "files/store/program_file.h"
#include "tests/tools/tur_session.h"
#include "tools/tur/command.h"
#include "tools/tur/messages.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A std::string rather than a plain literal, so that the tests can join file names to it with +.
const std::string kExamples = ORV_EXAMPLES_DIR;

// Lays the instructions end to end as the bytes of a program file, with nothing before, between or
// after the records. It lets a test hold a program in memory and write it under whatever name it
// needs.
std::string Records(std::initializer_list<Instruction> program) {
  std::string bytes;
  for (const Instruction& ins : program) {
    const Record r = EncodeRecord(ins);
    // The length is given because a record may hold zero bytes, at which a plain C string would
    // end.
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return bytes;
}

// The .txt and .tur of each example must be the same program, for the output of one is the measure
// for the other. Standard error stays empty here: a source assembles without a word when nothing
// is wrong.
TEST(TurForgiving, ATextSourceGivenToAnyCommandIsAssembledFirst) {
  const TurSession tur;
  for (const char* name : {"bb2", "palin"}) {
    const std::string source = kExamples + "/" + name + ".txt";
    const std::string program = kExamples + "/" + name + ".tur";
    for (const char* command : {"run", "list"}) {
      const Outcome fromSource = tur({command, source});
      EXPECT_EQ(fromSource.out, tur({command, program}).out) << name << " " << command;
      EXPECT_EQ(fromSource.status, kExitOk);
      EXPECT_EQ(fromSource.err, "");
    }
  }
  TempDir dir("forgiving");
  // The first line is valid and would halt at once, so the empty output checked below shows that
  // one error anywhere keeps the whole program from running.
  const std::string bad = dir.Write("bad.txt", "halt\njump 3\n");
  const Outcome o = tur({"run", bad});
  EXPECT_EQ(o.err, bad +
                       ":2:1: error: unknown word \"jump\" (expected left, right, write, if, "
                       "goto or halt)\ntur: " +
                       bad + ": 1 error, nothing run\n");
  EXPECT_EQ(o.status, kExitNotHalted);
  EXPECT_EQ(o.out, "");
}

// One file for tur list. The ending of `name` counts as much as the bytes: the same four letters
// are read as a record under .tur and as a source under .txt.
struct FormCase {
  const char* name;
  // A std::string, since records contain zero bytes that a char pointer would lose.
  std::string bytes;
  const char* listed;  // what tur list prints
  const char* note;    // on standard error, after the file's name; empty: nothing
};

TEST(TurForgiving, TellsASourceFromAProgramFileByWhatItHolds) {
  const std::string halt = Records({{OpHalt, 0, 0}});
  // In a listing, ? comes before the number of an unknown instruction, taken from the record's
  // first byte: "abcd" begins with 'a', which is 97, hence ?97, and a first byte of 9 gives ?9.
  // The literals with zeros carry their length of 4, or they would end after one byte.
  const FormCase cases[] = {
      {"plain.txt", "halt\n", "   1 halt\n", ""},
      {"plain.tur", halt, "   1 halt\n", ""},
      {"noname", "halt\n", "   1 halt\n", ""},
      {"noname2", halt, "   1 halt\n", ""},
      {"text.tur", "# a source\nright\nhalt\n", "   1 right\n   2 halt\n",
       ": holds a text source, not program records; assembled it\n"},
      {"records.txt", halt, "   1 halt\n",
       ": holds program records, not text; read it as a program file\n"},
      // Four printable bytes with no instruction in them: either form could be meant.
      {"wordless.tur", "abcd", "   1 ?97\n",
       ": text without instructions; read it as a program file, as its name says\n"},
      {"wordless.txt", "abcd", "", ""},
      // Bytes that fit neither form.
      {"odd.dat", std::string("\x09\0\0\0", 4), "   1 ?9\n",
       ": neither program records nor text; read it as a program file\n"},
      {"odd.txt", std::string("\x09\0\0\0", 4), "",
       ": neither program records nor text; read it as a source, as its name says\n"},
  };
  TempDir dir("forms");
  const TurSession tur;
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.bytes);
    const Outcome o = tur({"list", path});
    EXPECT_EQ(o.out, c.listed);
    // With a note, only the start of standard error is compared, as more may follow. With a
    // listing and no note it must be empty. wordless.txt has neither, so for it only the empty
    // listing is checked.
    if (*c.note) {
      EXPECT_THAT(o.err, StartsWith("tur: " + path + c.note));
    } else if (*c.listed) {
      EXPECT_EQ(o.err, "");
    }
  }
}

TEST(TurForgiving, StandardInputAndOutputWhereAFileIsNamed) {
  TurSession tur;
  tur.input = ReadFile(kExamples + "/unary.tur");
  EXPECT_EQ(tur({"list", "-"}).out, tur({"list", kExamples + "/unary.tur"}).out);
  // This input serves the run and both forms of asm - below, so each call has to see it from its
  // first byte.
  tur.input = ReadFile(kExamples + "/unary.txt");
  EXPECT_THAT(tur({"run", "-", "--tape", "11+1"}).out, StartsWith("HALT, "));
  // A source from standard input goes to standard output as records.
  const Outcome assembled = tur({"asm", "-"});
  EXPECT_EQ(assembled.status, kExitOk) << assembled.err;
  EXPECT_EQ(assembled.out, ReadFile(kExamples + "/unary.tur"));
  EXPECT_EQ(tur({"asm", kExamples + "/unary.txt", "-o", "-"}).out, assembled.out);
  // Records would only garble a terminal.
  tur.outIsTerminal = true;
  // The input is still the good source that assembled above, so the terminal alone accounts for
  // the refusal.
  const Outcome refused = tur({"asm", "-"});
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_EQ(refused.out, "");
  EXPECT_THAT(refused.err, HasSubstr("standard output is a terminal"));
  // The messages about standard input call it so.
  tur.input = "jump\n";
  EXPECT_THAT(tur({"run", "-"}).err, StartsWith("standard input:1:1: error: unknown word"));
}

TEST(TurForgiving, EveryCommandPrintsItsHelpAndSucceeds) {
  const TurSession tur;
  // Going through Commands() rather than a list of names brings a newly added command under this
  // test by itself.
  for (const Command* c : Commands()) {
    SCOPED_TRACE(std::string(c->name));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{std::string(c->name), "--help"},
          std::vector<std::string>{std::string(c->name), "-h"},
          std::vector<std::string>{"help", std::string(c->name)}}) {
      const Outcome o = tur(args);
      EXPECT_EQ(o.status, kExitOk);
      // The space after the name matters: it keeps the usage of a command with a longer name from
      // passing for this one.
      EXPECT_THAT(o.out, StartsWith("usage: tur " + std::string(c->name) + " "));
      EXPECT_EQ(o.err, "");
    }
    // The whole help names every command's options.
    EXPECT_THAT(tur({"--help"}).out, HasSubstr(std::string(c->help)));
  }
  EXPECT_THAT(tur({"run", "--fast"}).err, HasSubstr("(see tur run --help)"));
}

// Should a read wait on the FIFO `path` for ever, a writer comes after a while and leaves at once,
// which ends the read with nothing, and the test learns that one had to.
class FifoRescue {
 public:
  // The lambda takes its own copy of the path, because the thread goes on after the constructor's
  // argument may be gone.
  explicit FifoRescue(const std::string& path)
      : thread_([this, path] {
          std::unique_lock lock(mutex_);
          while (!done_) {
            // The wait gives up the mutex while it sleeps and returns true as soon as done_ is
            // set. It returns false after three seconds without that, and only then is the FIFO
            // tried. The loop goes on afterwards, since a later command may wait on it too.
            if (wake_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) break;
            // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody has it open
            // for reading. A valid descriptor therefore proves that a reader was there, and
            // closing it gives that reader its end of file.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              ::close(fd);
              rescued_ = true;
            }
          }
        }) {}
  // Covers a test that leaves early: destroying a std::thread that is still joinable would end the
  // whole process.
  ~FifoRescue() { Stop(); }
  // Whether a read had to be set free.
  bool Stop() {
    {
      // Set under the mutex, so that the change cannot fall between the thread's look at done_ and
      // its going to sleep. The inner block ends before the join, because the thread needs this
      // mutex to wake and finish.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    // The destructor calls Stop again after a test has done so; the second time there is nothing
    // left to join. Reading rescued_ after the join makes the answer final.
    if (thread_.joinable()) thread_.join();
    return rescued_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> rescued_{false};
  // Declared last, so that the mutex, the condition variable and both flags exist before the
  // thread that uses them starts.
  std::thread thread_;
};

TEST(TurForgiving, TheSameCauseHasTheSameMessageInEveryCommand) {
  TempDir dir("same");
  const std::string cases = dir.Write("c.cases", "blank -> halt\n");
  const std::string program = kExamples + "/bb2.tur";
  const std::string fifo = dir / "fifo.tur";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Declared after `dir`, so its thread has ended before the directory object is destroyed.
  FifoRescue rescue(fifo);
  const TurSession tur;
  for (const auto& [name, message] :
       {std::pair{dir.path().string(), ": cannot read it: it is a directory\n"},
        std::pair{dir / "gone.tur", ": cannot read it: no such file or directory\n"},
        std::pair{fifo,
                  ": cannot read it: it is a named pipe, which tur does not wait on (give - and "
                  "send it to standard input)\n"}}) {
    SCOPED_TRACE(name);
    const std::string line = name + message;
    EXPECT_EQ(tur({"list", name}).err, "tur: " + line);
    EXPECT_EQ(tur({"run", name}).err, "tur: " + line);
    EXPECT_EQ(tur({"dot", name}).err, "tur: " + line);
    EXPECT_EQ(tur({"asm", name, "-o", dir / "out.tur"}).err, "tur: " + line);
    EXPECT_EQ(tur({"test", name, program}).err, "tur: " + line);
    // A program to be graded is part of the report, so its trouble goes to standard output without
    // "tur: ". The line before gives the same name as the cases file, where it is an error of the
    // command itself.
    EXPECT_THAT(tur({"test", cases, name}).out, StartsWith(line));
  }
  for (const auto& [output, reason] : {std::pair{dir / "no/such.tur", "no such file or directory"},
                                       std::pair{dir.path().string(), "it is a directory"}}) {
    SCOPED_TRACE(output);
    const std::string line = "tur: " + output + ": cannot write it: " + reason + "\n";
    EXPECT_EQ(tur({"asm", kExamples + "/bb2.txt", "-o", output}).err, line);
    EXPECT_EQ(tur({"test", cases, program, "--junit", output}).err, line);
    EXPECT_EQ(tur({"run", program, "--picture", output}).err, line);
  }
  // Stop is called here rather than left to the destructor, because its result is what shows that
  // no command hung on the FIFO.
  EXPECT_FALSE(rescue.Stop()) << "a read waited on the FIFO";
}

TEST(TurForgiving, NoOutputTakesThePlaceOfAnInputByAnyName) {
  TempDir dir("overwrite");
  fs::create_directory(dir / "subs");
  const std::string source = dir.Write("subs/ana.txt", ReadFile(kExamples + "/bb2.txt"));
  const std::string cases = dir.Write("c.cases", "blank -> halt\n");
  fs::create_symlink(source, dir / "link.txt");
  fs::create_hard_link(source, dir / "hard.txt");
  fs::create_symlink(source, dir / "subs/ana.tur");  // where asm writes by default
  // Names the same file as `source`, though the two strings differ, so comparing the arguments as
  // text would not find the clash.
  const std::string respelt = dir / "subs/../subs/./ana.txt";
  const std::string asmOver = ": the output would overwrite the source\n";
  const std::string junitOver = ": the JUnit report would overwrite it\n";
  // The output reaches an input by another spelling, a symbolic link, a hard link or the default
  // name of asm. A hard link cannot be found by resolving paths, only by asking whether both names
  // are the same file. The message names the output as it was given, not the input it would
  // replace.
  const struct {
    std::vector<std::string> args;
    std::string message;  // after "tur: "
  } cases_[] = {
      {{"asm", source, "-o", respelt}, respelt + asmOver},
      {{"asm", source, "-o", dir / "link.txt"}, dir / "link.txt" + asmOver},
      {{"asm", respelt, "-o", dir / "hard.txt"}, dir / "hard.txt" + asmOver},
      {{"asm", source}, dir / "subs/ana.tur" + asmOver},
      {{"test", "--junit", respelt, cases, source}, respelt + junitOver},
      {{"test", cases, dir / "link.txt", "--junit", dir / "hard.txt"},
       dir / "hard.txt" + junitOver},
      {{"test", "--junit", dir / "subs/../c.cases", cases, source},
       dir / "subs/../c.cases" + junitOver},
      {{"run", source, "--picture", respelt},
       respelt + ": the picture would overwrite the program\n"},
  };
  const TurSession tur;
  for (const auto& c : cases_) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome o = tur(c.args);
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_EQ(o.err, "tur: " + c.message);
    EXPECT_EQ(o.out, "");
  }
  // Checked after all the cases, so a write by any of them would show. The last check makes sure
  // that the link was not replaced by a file of its own.
  EXPECT_EQ(ReadFile(source), ReadFile(kExamples + "/bb2.txt"));
  EXPECT_EQ(ReadFile(cases), "blank -> halt\n");
  EXPECT_TRUE(fs::is_symlink(dir / "subs/ana.tur"));
}

// `bytes` with zeros after them up to a length that is a multiple of 4, which a program file has.
std::string PaddedToRecords(std::string bytes) {
  // Rounds up to the next multiple of 4: 15 bytes give 18 / 4 = 4, so 16 with one zero added,
  // while 4 bytes stay 4.
  bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
  return bytes;
}

TEST(TurForgiving, AFileThatHoldsNoProgramIsSaidForWhatItIs) {
  TempDir dir("content");
  const TurSession tur;
  // A picture that tur drew, named where the program was meant.
  ASSERT_EQ(tur({"run", kExamples + "/bb2.tur", "--picture", dir / "bb2.png"}).status, kExitOk);
  // Padded so that the length fits a program file; a refusal then has to come from what the bytes
  // are, not from how many there are.
  const std::string png = PaddedToRecords(ReadFile(dir / "bb2.png"));
  const std::string cases = dir.Write("c.cases", "blank -> halt\n");
  // The same picture under three endings: neither .tur nor .txt may make a command take it for a
  // program or a source.
  for (const char* name : {"bb2.png", "bb2.tur", "bb2.txt"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.Write(name, png);
    const std::string line = path + ": holds a PNG image, not a program\n";
    for (const char* command : {"run", "list", "dot"}) {
      const Outcome o = tur({command, path});
      EXPECT_EQ(o.status, kExitUsage) << command;
      EXPECT_EQ(o.err, "tur: " + line) << command;
      EXPECT_EQ(o.out, "") << command;
    }
    const Outcome graded = tur({"test", cases, path});
    EXPECT_EQ(graded.status, kExitUsage);
    EXPECT_THAT(graded.out, StartsWith(line));
    EXPECT_EQ(tur({"asm", path, "-o", dir / "out.tur"}).err,
              "tur: " + path + ": holds a PNG image, not a text source; nothing to assemble\n");
    EXPECT_FALSE(fs::exists(dir / "out.tur"));
    EXPECT_EQ(tur({"test", path, kExamples + "/bb2.tur"}).err,
              "tur: " + path + ": holds a PNG image, not test cases; nothing run\n");
  }
  const struct {
    const char* name;
    // Literals with zeros in them give their length. "ELF" stands apart from \x7F because a hex
    // escape takes in every hex digit after it, and E is one.
    std::string bytes;
    const char* what;
  } others[] = {
      {"a.zip", std::string("PK\3\4\x14\0\0\0", 8), "a ZIP archive"},
      {"a.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", "a PDF document"},
      {"a.out",
       std::string("\x7F"
                   "ELF\2\1\1\0",
                   8),
       "an executable (ELF)"},
      {"a.jpg", "\xFF\xD8\xFF\xE0", "a JPEG image"},
  };
  for (const auto& c : others) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, PaddedToRecords(c.bytes));
    EXPECT_EQ(tur({"list", path}).err, "tur: " + path + ": holds " + c.what + ", not a program\n");
  }
}

TEST(TurForgiving, NamesAndWordsFromOutsideCannotControlTheTerminal) {
  EXPECT_EQ(Shown("plain ñame ☺.tur"), "plain ñame ☺.tur");
  // Control bytes without a short name of their own become three octal digits: ESC is \033 and BEL
  // is \007. Tab, newline and carriage return below keep the familiar \t, \n and \r.
  EXPECT_EQ(Shown("\033]0;owned\007"), "\\033]0;owned\\007");
  EXPECT_EQ(Shown("tab\there\nnext\r\x7F"), "tab\\there\\nnext\\r\\177");
  // U+009B starts a control sequence just as ESC [ does. It is shown alike whether it comes as the
  // UTF-8 pair C2 9B or as a lone byte. The literals are split so that the 2 is not read as part
  // of the escape.
  EXPECT_EQ(Shown("\xC2\x9B"
                  "2J and \x9B"
                  "2J"),
            "\\x9b2J and \\x9b2J");
  // Neither sequence is valid UTF-8, so each of its bytes is shown by itself instead of a
  // character.
  EXPECT_EQ(Shown("\xC0\x9B overlong, \xED\xA0\x80 surrogate"),
            "\\xc0\\x9b overlong, \\xed\\xa0\\x80 surrogate");
  // U+202E is valid UTF-8 but reverses the order in which the text after it is displayed, so it is
  // written out by its code point.
  EXPECT_EQ(Shown("abc\xE2\x80\xAE"
                  "cba"),
            "abc\\u202ecba");
  // Noncharacters, which no report could hold.
  EXPECT_EQ(Shown("\xEF\xBF\xBE \xEF\xBF\xBF \xEF\xB7\x90 \xF4\x8F\xBF\xBF"),
            "\\ufffe \\uffff \\ufdd0 \\U0010ffff");

  TempDir dir("escape");
  const TurSession tur;
  const std::string title = "\033]0;owned\007";
  // Each row brings the control bytes in by another way: a missing file's name, a word or a symbol
  // in a source, a command, an option and a tape.
  const struct {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"run", dir / (title + ".tur")}, "\\033]0;owned\\007.tur: cannot read it"},
      {{"list", dir.Write("w.txt", "wri\033[2Jte 1\n")}, "unknown word \"wri\\033[2Jte\""},
      {{"run", dir.Write("s.txt", "write \x1b\n")}, "symbol \"\\033\" is not one the editor"},
      {{title}, "unknown command \"\\033]0;owned\\007\""},
      {{"run", "x.tur",
        "--\x9b"
        "fast"},
       "run has no option --\\x9bfast"},
      {{"run", kExamples + "/bb2.tur", "--tape", "a\033b"}, "--tape: \"\\033\" is not a symbol"},
  };
  for (const auto& c : cases) {
    // Passed through Shown as well, so that a failing test does not send these bytes to the
    // terminal itself.
    SCOPED_TRACE(Shown(::testing::PrintToString(c.args)));
    const Outcome o = tur(c.args);
    EXPECT_THAT(o.err, HasSubstr(c.shown));
    // Looks for the raw ESC byte; the escaped form is four ordinary characters and does not match.
    EXPECT_THAT(o.err, Not(HasSubstr("\033")));
    EXPECT_THAT(o.err, Not(HasSubstr("\x9b")));
  }
}

TEST(TurForgiving, AsmBoundsWhatItReadsAndKeeps) {
  TempDir dir("bounds");
  const TurSession tur;
  // Comments only, a byte more than the limit: before, it assembled to an empty program.
  std::string comments;
  while (comments.size() <= kMaxInputBytes) comments += "# nothing but a comment\n";
  const std::string big = dir.Write("big.txt", comments);
  const std::string tooLarge =
      ": larger than 1 MiB, more than any program or its source can be; "
      "nothing read\n";
  EXPECT_EQ(tur({"asm", big}).err, "tur: " + big + tooLarge);
  EXPECT_EQ(tur({"asm", big}).status, kExitUsage);
  EXPECT_FALSE(fs::exists(dir / "big.tur"));
  // An endless device: before, the whole of it was read into memory.
  EXPECT_EQ(tur({"asm", "/dev/zero", "-o", dir / "z.tur"}).err, "tur: /dev/zero" + tooLarge);
  // run words this differently from asm, so the shared text above does not serve here.
  EXPECT_THAT(tur({"run", "/dev/zero"}).err, HasSubstr("/dev/zero: programa muy grande,"));

  // After a hundred errors it stops, with one line to say so.
  std::string wrong;
  for (int i = 0; i < 150; ++i) wrong += "jump\n";
  const Outcome errors = tur({"asm", dir.Write("wrong.txt", wrong)});
  // A hundred errors, one line each, and the closing line make 101, although the source has 150
  // wrong lines.
  EXPECT_EQ(std::count(errors.err.begin(), errors.err.end(), '\n'), 101);
  EXPECT_THAT(errors.err,
              EndsWith(": 100 errors, nothing written (stopped reading at line 100)\n"));

  // No instruction is kept past the table's last slot, and nothing after it is read.
  std::string full;
  for (int i = 0; i < ProgramCapacity + 1; ++i) full += "halt\n";
  const Outcome over = tur({"asm", dir.Write("full.txt", full + "jump\njump\n")});
  EXPECT_THAT(over.err, HasSubstr("full.txt:3000:1: error: more than 2999 instructions"));
  EXPECT_THAT(over.err, EndsWith(": 1 error, nothing written (stopped reading at line 3000)\n"));
}

TEST(TurForgiving, ErrorsComeInTheOrderOfTheText) {
  TempDir dir("order");
  const Outcome o = TurSession{}({"asm", dir.Write("p.txt", "goto nowhere\nhalt\njump\n")});
  EXPECT_LT(o.err.find(":1:6: error: unknown label"), o.err.find(":3:1: error: unknown word"));
}

TEST(TurForgiving, ALongRunShowsItsProgressOnATerminalAndWipesItAtTheEnd) {
  TurSession tur;
  // A clock with a step of 200 ms stands in for real time, so that progress falls due without a
  // slow test.
  tur.now = SteppingClock{.step = std::chrono::milliseconds(200)};
  const std::string swing = kExamples + "/bb2.tur";
  TempDir dir("progress");
  // Moves right and left for ever and never halts, so only the step limit ends it.
  const std::string loop = dir.Write("swing.txt", "a: right\nleft\ngoto a\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"run", loop, "--max-steps", "30000000"},
        std::vector<std::string>{"run", kExamples + "/decimal.tur", "--tape", "000000",
                                 "--detect-loops"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    tur.errIsTerminal = false;
    const Outcome quiet = tur(args);
    EXPECT_EQ(quiet.err, "");
    tur.errIsTerminal = true;
    const Outcome shown = tur(args);
    // Progress goes to standard error alone: what the run prints must be the same with and without
    // a terminal.
    EXPECT_EQ(shown.out, quiet.out);
    EXPECT_THAT(shown.err, StartsWith("\r"));
    EXPECT_THAT(shown.err, HasSubstr(" steps/s (Ctrl-C stops)\033[K"));
    // A carriage return goes back to the start of the line and ESC [K erases to its end, so the
    // last progress line leaves nothing behind.
    EXPECT_THAT(shown.err, EndsWith("\r\033[K"));
  }
}

TEST(TurForgiving, CtrlCStopsARunWhereItIsAndSaysWhere) {
  TempDir dir("interrupt");
  const std::string swing = dir.Write("swing.txt", "a: right\nleft\ngoto a\n");
  const std::string counter = kExamples + "/decimal.tur";
  for (const std::vector<std::string>& args : StoppableRuns(swing, counter)) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Made anew for each run, since the checks below expect exactly one arming and one disarming.
    CountingInterrupt interrupt(3);
    TurSession tur;
    tur.inIsTerminal = true;
    tur.interrupt = &interrupt;
    const Outcome o = tur(args);
    EXPECT_EQ(o.status, kExitInterrupted);
    EXPECT_EQ(interrupt.armed, 1);
    EXPECT_EQ(interrupt.disarmed, 1);
    // The last occurrence is taken, as a run may print other text before its report.
    const std::size_t at = o.out.rfind("interrupted, ");
    ASSERT_NE(at, std::string::npos) << o.out;
    const std::string report = o.out.substr(at);
    EXPECT_THAT(report, HasSubstr("\ntape "));
    if (args[1] == counter) {
      EXPECT_THAT(report, HasSubstr("^ head\n"));
    }
    // The run stopped between two steps: a run limited to as many steps ends in the same state.
    const std::string steps = report.substr(13, report.find(' ', 13) - 13);
    // Keeps the command, the program and, if there is more, the next two arguments; whatever
    // follows is dropped before the step limit is added.
    std::vector<std::string> limited(args.begin(), args.begin() + (args.size() > 2 ? 4 : 2));
    limited.insert(limited.end(), {"--max-steps", steps});
    const Outcome same = TurSession{}(limited);
    // The rest of the report's first line from ", head " on, which must be the same in the limited
    // run.
    const std::string state =
        report.substr(report.find(", head "), report.find('\n') - report.find(", head "));
    EXPECT_THAT(same.out, StartsWith("step limit, " + steps + " steps" + state + "\n")) << report;
  }
  // Nobody at a terminal: Ctrl-C keeps its usual meaning.
  CountingInterrupt interrupt(0);
  TurSession tur;
  // inIsTerminal is left unset while an interrupt is offered, so `armed` staying at 0 shows that
  // the terminal decides whether it is used.
  tur.interrupt = &interrupt;
  EXPECT_EQ(tur({"run", kExamples + "/bb2.tur"}).status, kExitOk);
  EXPECT_EQ(interrupt.armed, 0);
}

}  // namespace
}  // namespace orv::tur
