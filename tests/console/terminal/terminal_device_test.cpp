// The terminal device on a pseudo-terminal: what it draws is read back through libvterm, and keys
// are typed as the bytes a terminal sends.
#include "console/terminal/terminal_device.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "support/pty_terminal.h"
#include "support/temp_locale.h"
#include "text/cp437.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

using test::PtyTerminal;

int Index(const VTermColor& c) { return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1; }

// Fills the page with one attribute and puts `bytes` at the top left.
void Fill(Console& con, uint8_t attr, std::string_view bytes = {}) {
  con.TextColor(attr & 0x0F);
  con.TextBackground(attr >> 4);
  con.ClearWindow();
  con.Write(bytes);
}

TEST(TerminalDeviceTest, ShowsEveryCp437ByteAsItsGlyph) {
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  // Straight into the page: the console would take 8, 10 and 13 as control bytes.
  Fill(con, 0x70);
  for (int b = 0; b < 256; ++b)
    con.Page()[CellOffset(b % 80 + 1, b / 80 + 1)] = static_cast<uint8_t>(b);
  t.device()->Present();
  t.Sync();
  for (int b = 0; b < 256; ++b) {
    const int x = b % 80 + 1, y = b / 80 + 1;
    const VTermScreenCell cell = t.Cell(x, y);
    const char32_t shown = cell.chars[0] ? cell.chars[0] : U' ';
    EXPECT_EQ(shown, kCp437Glyph[b]) << "byte " << b;
    EXPECT_EQ(cell.width, 1) << "byte " << b;
  }
  EXPECT_EQ(t.Glyph(80, 25), " ");
}

struct LookCase {
  const char* name;
  const char* term;
  uint8_t attr;
  int fg, bg;  // palette indices; -1: the terminal's default
  bool bold, reverse;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.term << " attribute " << int{c.attr}; }

const LookCase kLookCases[] = {
    {"BlackOnLightGrey", "xterm-256color", 0x70, 0, 7, false, false},
    {"GreenOnBlack", "xterm-256color", 0x02, 2, 0, false, false},
    {"YellowOnBlue", "xterm-256color", 0x1E, 11, 4, false, false},
    {"EightColoursMakeBrightBold", "xterm", 0x1E, 3, 4, true, false},
    {"NoColoursShowReverse", "vt100", 0x70, -1, -1, false, true},
    {"NoColoursPlain", "vt100", 0x02, -1, -1, false, false},
};

class TerminalLookTest : public testing::TestWithParam<LookCase> {};

TEST_P(TerminalLookTest, ShowsTheAttribute) {
  const LookCase& c = GetParam();
  PtyTerminal t(c.term);
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  Fill(con, c.attr, "Ab");
  t.device()->Present();
  t.Sync();
  const VTermScreenCell cell = t.Cell(1, 1);
  EXPECT_EQ(Index(cell.fg), c.fg);
  EXPECT_EQ(Index(cell.bg), c.bg);
  EXPECT_EQ(cell.attrs.bold != 0, c.bold);
  EXPECT_EQ(cell.attrs.reverse != 0, c.reverse);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalLookTest, testing::ValuesIn(kLookCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a locale that is not UTF-8 the frames come from the terminal's line-drawing set, a way of
// drawing of their own: they keep the colours, the brightness and the reverse video of their
// cells all the same, as the letters beside them do.
TEST(TerminalDeviceTest, TheLineDrawingSetKeepsTheCellsLook) {
  test::TempLocale locale("C");
  for (const LookCase& c : kLookCases) {
    SCOPED_TRACE(c.name);
    PtyTerminal t(c.term);
    ASSERT_TRUE(t.device()) << t.error();
    Console con(*t.device());
    Fill(con, c.attr, "A╔═╗║│─┼░"_cp437);
    t.device()->Present();
    t.Sync();
    for (int x = 1; x <= 9; ++x) {
      SCOPED_TRACE(x);
      const VTermScreenCell cell = t.Cell(x, 1);
      EXPECT_EQ(Index(cell.fg), c.fg);
      EXPECT_EQ(Index(cell.bg), c.bg);
      EXPECT_EQ(cell.attrs.bold != 0, c.bold);
      EXPECT_EQ(cell.attrs.reverse != 0, c.reverse);
    }
    EXPECT_EQ(t.Row(1, 10), "A┌─┐││─┼▒ ") << "single lines, from the line-drawing set";
  }
}

TEST(TerminalDeviceTest, AnswersTheVideoModeOfItsDisplay) {
  {
    PtyTerminal colour("xterm-256color");
    ASSERT_TRUE(colour.device()) << colour.error();
    EXPECT_EQ(colour.device()->VideoMode(), kColorTextMode);
  }
  PtyTerminal mono("vt100");
  ASSERT_TRUE(mono.device()) << mono.error();
  EXPECT_EQ(mono.device()->VideoMode(), kMonoTextMode);
}

TEST(TerminalDeviceTest, SendsOnlyWhatChangedAndMovesTheCursor) {
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  Fill(con, 0x70);
  for (int i = 0; i < 80 * 25; ++i) con.Page()[2 * i] = static_cast<uint8_t>('a' + i % 26);
  WriteAt(con, 1, 1, "hello");
  con.SetCursorVisible(false);
  t.device()->Present();
  const std::size_t whole = t.Sync();
  EXPECT_FALSE(t.cursorVisible());

  t.device()->Present();
  EXPECT_EQ(t.Sync(), 0u) << "nothing changed, nothing sent";

  WriteAt(con, 30, 12, "X");
  con.GoTo(10, 5);
  con.SetCursorVisible(true);
  t.device()->Present();
  const std::size_t one = t.Sync();
  EXPECT_LT(one * 20, whole) << one << " bytes for one cell and the cursor";
  EXPECT_EQ(t.Glyph(30, 12), "X");
  EXPECT_EQ(t.Row(1).substr(0, 5), "hello");
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_EQ(t.Cursor().col, 9);
  EXPECT_EQ(t.Cursor().row, 4);
}

struct CursorCase {
  const char* name;
  int x, y;
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorOnlyMoveTest : public testing::TestWithParam<CursorCase> {};

// The cursor moves and no cell changes (the editor going from one slot to the next): the move
// alone still reaches the terminal, to each corner of the page and along one axis only.
TEST_P(CursorOnlyMoveTest, ReachesTheTerminal) {
  const CursorCase& c = GetParam();
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  Fill(con, 0x70, "text");
  con.GoTo(40, 12);
  t.device()->Present();
  t.Sync();
  ASSERT_EQ(t.Cursor().col, 39);
  ASSERT_EQ(t.Cursor().row, 11);

  con.GoTo(c.x, c.y);
  t.device()->Present();
  t.Sync();
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_EQ(t.Cursor().col, c.x - 1);
  EXPECT_EQ(t.Cursor().row, c.y - 1);
  EXPECT_EQ(t.Row(1).substr(0, 4), "text");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorOnlyMoveTest,
    testing::Values(CursorCase{"TopLeft", 1, 1}, CursorCase{"BottomRight", 80, 25},
                    CursorCase{"FirstColumn", 1, 12}, CursorCase{"LastColumn", 80, 12},
                    CursorCase{"OnlyTheColumn", 41, 12}, CursorCase{"OnlyTheRow", 40, 13}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypedCase {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> keys;
  const char* term = "xterm-256color";
  const char* locale = nullptr;  // LC_ALL; none: the test's own environment
  bool mouse = false;            // the mouse asked for, as orvelta --mouse does
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedKeysTest : public testing::TestWithParam<TypedCase> {};

// Each terminal's sequences, the ones its terminfo entry lists and the ones the device adds.
TEST_P(TypedKeysTest, ReachTheProgramAsPcKeys) {
  const TypedCase& c = GetParam();
  std::optional<test::TempLocale> locale;
  if (c.locale) {
    locale.emplace(c.locale);
    if (!locale->error().empty()) GTEST_SKIP() << locale->error();
  }
  TerminalOptions options;
  options.term = c.term;
  options.mouse = c.mouse;
  PtyTerminal t(options);
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  t.Type(c.bytes);
  // Keys as they come, for a while: a decoder that makes fewer of them fails rather than waits.
  std::vector<KeyEvent> got;
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (got.size() < c.keys.size() && std::chrono::steady_clock::now() < until) {
    if (t.device()->KeyWaiting()) {
      got.push_back(t.device()->ReadKey());
    } else {
      std::this_thread::sleep_for(1ms);
    }
  }
  EXPECT_EQ(got, c.keys);
}

constexpr KeyEvent kEnter = Plain(key::kEnter);

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedKeysTest,
    testing::Values(
        TypedCase{"ApplicationArrows",
                  "\x1bOA\x1bOB\x1bOC\x1bOD",
                  {Extended(72), Extended(80), Extended(77), Extended(75)}},
        TypedCase{"NormalArrows", "\x1b[A\x1b[D\r", {Extended(72), Extended(75), kEnter}},
        TypedCase{"HomeAndEndInTheirForms",
                  "\x1bOH\x1b[H\x1b[1~\x1b[7~\x1bOF\x1b[F\x1b[4~\x1b[8~",
                  {Extended(71), Extended(71), Extended(71), Extended(71), Extended(79),
                   Extended(79), Extended(79), Extended(79)}},
        TypedCase{"EditAndPageKeys",
                  "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[Z",
                  {Extended(82), Extended(83), Extended(73), Extended(81), Extended(15)}},
        TypedCase{"CtrlCursorKeys",
                  "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~\x1bOd",
                  {Extended(115), Extended(116), Extended(119), Extended(117), Extended(132),
                   Extended(118), Extended(115)}},
        TypedCase{"FunctionKeys",
                  "\x1bOP\x1b[15~\x1b[24~\x1b[1;2P\x1b[24;2~\x1b[15;5~\x1b[1;3P\x1b[21;3~",
                  {Extended(59), Extended(63), Extended(134), Extended(84), Extended(136),
                   Extended(98), Extended(104), Extended(113)}},
        TypedCase{"ControlCharacters",
                  "\r\t\x7f\x08\x03\x11",
                  {kEnter, Plain(9), Plain(8), Plain(8), Plain(3), Plain(17)}},
        TypedCase{"Utf8Letters",
                  "á\xc3\xb1Ñü€a",
                  {Plain(160), Plain(164), Plain(165), Plain(129), KeyEvent{}, Plain('a')}},
        // Bytes that are no UTF-8 each come as a key no reader takes, and the reading goes on.
        TypedCase{"UndecodableBytesAreRefusedKeys",
                  "x\xffy\xfe\x80z\r",
                  {Plain('x'), KeyEvent{}, Plain('y'), KeyEvent{}, KeyEvent{}, Plain('z'), kEnter}},
        TypedCase{"AltLetterAndDigit",
                  "\x1b"
                  "a\r\x1b"
                  "5\r",
                  {Extended(30), kEnter, Extended(124), kEnter}},
        TypedCase{"UnknownSequenceIsOneRefusedKey",
                  "\x1b[99~\x1b[1;9A\r",
                  {KeyEvent{}, KeyEvent{}, kEnter}},
        TypedCase{"EscThenEnter", "\x1b\r", {Plain(key::kEsc), kEnter}},
        TypedCase{"EscAlone", "\x1b", {Plain(key::kEsc)}},
        // An Esc in front of a key sequence is Alt with that key, so two Escs wait a moment for
        // one; then they are two.
        TypedCase{"EscEscIsTwoEscs", "\x1b\x1b", {Plain(key::kEsc), Plain(key::kEsc)}},
        // rxvt's own forms: arrows with Shift and Ctrl, the final byte for the modifiers, Alt as
        // an Esc in front, Shift+F3 as F13, Ctrl+F1.
        TypedCase{"RxvtCursorKeys",
                  "\x1b[d\x1bOd\x1b[7^\x1b[8@\x1b[5$\x1b\x1b[D\x1b[3^",
                  {Extended(75), Extended(115), Extended(119), Extended(117), Extended(73),
                   Extended(155), Extended(147)},
                  "rxvt-unicode-256color"},
        TypedCase{
            "RxvtFunctionKeys",
            "\x1b[11~\x1b[25~\x1b[11^\x1b[23$\x1b[24@\x1b\x1b[12~",
            {Extended(59), Extended(86), Extended(94), Extended(135), Extended(138), Extended(105)},
            "rxvt-unicode-256color"},
        // The application-mode Left, which rxvt's entry calls Ctrl+Shift+Left.
        TypedCase{"RxvtApplicationModeArrowIsTheArrow",
                  "\x1bOD\x1bOA",
                  {Extended(75), Extended(72)},
                  "rxvt"},
        // rxvt's sequences where TERM says xterm, as users of rxvt often set it.
        TypedCase{"RxvtSequencesUnderAnotherName",
                  "\x1b[7^\x1b[d\x1bOc",
                  {Extended(119), Extended(75), Extended(116)}},
        // A key only the entry knows, by curses' name for it: the Linux console's Shift+Tab.
        TypedCase{"LinuxShiftTab", "\x1b\t\x1b[[A", {Extended(15), Extended(59)}, "linux"},
        // A lead byte followed by another lead byte is no character: each is refused, and the
        // second may still begin one ("\xc3\xe9" read as one would be an é).
        TypedCase{"Utf8LeadByteBeforeALeadByte",
                  "Z\xc3\xe9Y\xc3\xc3\xa9\r",
                  {Plain('Z'), KeyEvent{}, KeyEvent{}, Plain('Y'), KeyEvent{}, Plain(130), kEnter}},
        // Under a locale of another character set the text is decoded by that set: ISO-8859-1's
        // é, ñ, Ñ and ü are single bytes; under the C locale a byte beyond ASCII is no character.
        TypedCase{.name = "LatinOneLettersUnderALatinOneLocale",
                  .bytes = "Z\xe9Y\xf1\xd1\xfc\r",
                  .keys = {Plain('Z'), Plain(130), Plain('Y'), Plain(164), Plain(165), Plain(129),
                           kEnter},
                  .locale = "es_ES.ISO-8859-1"},
        TypedCase{.name = "BytesBeyondAsciiUnderTheCLocale",
                  .bytes = "Z\xe9Y\xc3\xa9\r",
                  .keys = {Plain('Z'), KeyEvent{}, Plain('Y'), KeyEvent{}, KeyEvent{}, kEnter},
                  .locale = "C"},
        // Reports of the mouse that curses leaves to the device under an entry that names the
        // other form, and a malformed one that curses takes: none of their bytes is typed.
        TypedCase{.name = "MouseReportsAreNeverTyped",
                  .bytes = "\x1b[M !!a\x1b[<-1;-1;-1Mb",
                  .keys = {Plain('a'), Plain('b')},
                  .mouse = true}),
    [](const auto& info) { return std::string(info.param.name); });

// A paste of letters and bytes that are no UTF-8 is read whole, so the keyboard buffer's bound
// holds for it too: a busy program finds 15 of its keys, and the key typed next comes behind them.
TEST(TerminalDeviceTest, APasteWithUndecodableBytesIsBoundedLikeAnyOther) {
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  std::string paste;
  for (int i = 0; i < 600; ++i) paste += "x\xff";
  t.Type(paste);
  ASSERT_TRUE(t.WaitForInput(static_cast<int>(paste.size())));
  Device& dev = *t.device();
  EXPECT_EQ(dev.ReadKey(), Plain('x'));
  dev.Delay(1);
  t.Type("y");
  ASSERT_TRUE(t.WaitForInput(1));
  for (int i = 1; i <= 15; ++i) ASSERT_EQ(dev.ReadKey(), i % 2 == 0 ? Plain('x') : KeyEvent{}) << i;
  EXPECT_EQ(dev.ReadKey(), Plain('y'));
}

// A character whose bytes come in two reads is one key, not two refused ones.
TEST(TerminalDeviceTest, ACharacterSplitBetweenTwoReadsIsOneKey) {
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  t.Type("\xc3");
  ASSERT_TRUE(t.WaitForInput(1));
  const auto until = std::chrono::steady_clock::now() + 100ms;
  while (std::chrono::steady_clock::now() < until) ASSERT_FALSE(con.KeyPressed());
  ASSERT_EQ(t.InputPending(), 0) << "the first byte was read";
  t.Type("\xb1");
  EXPECT_EQ(t.device()->ReadKey(), Plain(164)) << "ñ";
}

TEST(TerminalDeviceTest, KeyWaitingSeesATypedKeyAndLeavesIt) {
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  EXPECT_FALSE(con.KeyPressed());
  t.Type("\x1b");
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (!con.KeyPressed() && std::chrono::steady_clock::now() < until) {
  }
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_EQ(con.ReadKey(), key::kEsc);
  // Keys typed during a delay wait for the next read.
  t.Type("xy");
  t.device()->Delay(30);
  EXPECT_EQ(con.ReadKey(), 'x');
  EXPECT_EQ(con.ReadKey(), 'y');
}

TEST(TerminalDeviceTest, ShowsANoticeWhileTooSmallAndThePageAgainAfter) {
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  Fill(con, 0x70, "top left");
  WriteAt(con, 1, 25, "bottom row");
  t.device()->Present();
  t.Sync();

  // Polls until the emulator shows what `done` looks for.
  auto pollUntil = [&](auto done) {
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (!done() && std::chrono::steady_clock::now() < until) {
      con.KeyPressed();
      t.Sync();
    }
    return done();
  };
  auto screenHas = [&](std::string_view text, int rows, int cols) {
    for (int y = 1; y <= rows; ++y) {
      if (t.Row(y, cols).find(text) != std::string::npos) return true;
    }
    return false;
  };

  t.Resize(60, 20);
  EXPECT_TRUE(pollUntil([&] { return screenHas("80x25", 20, 60) && screenHas("60x20", 20, 60); }));
  // Keys typed while nobody can see the page do nothing.
  t.Type("q");
  // The byte reaches the terminal's side a moment after it is typed; then the device reads it.
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (t.InputPending() == 0 && std::chrono::steady_clock::now() < until) {
  }
  EXPECT_TRUE(pollUntil([&] { return t.InputPending() == 0; }));

  t.Resize(100, 30);
  EXPECT_TRUE(pollUntil([&] { return t.Row(25, 100).starts_with("bottom row"); }));
  EXPECT_EQ(t.Row(1, 100).substr(0, 8), "top left");
  EXPECT_FALSE(screenHas("80x25", 30, 100));
  EXPECT_EQ(t.Row(26, 100), std::string(100, ' '));
  EXPECT_EQ(Index(t.Cell(81, 1).bg), -1) << "outside the page the terminal keeps its colours";
  EXPECT_FALSE(con.KeyPressed());
}

// Ctrl-L, as in curses programs: whatever the terminal shows now (another program may have
// written over it), the whole page is drawn again; the key still goes to the program.
TEST(TerminalDeviceTest, CtrlLDrawsTheWholePageAgainAndIsStillAKey) {
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  Console con(*t.device());
  Fill(con, 0x70, "top left");
  WriteAt(con, 1, 25, "bottom row");
  con.SetCursorVisible(false);
  t.device()->Present();
  t.Sync();

  const std::string scribble = "\x1b[0m\x1b[H\x1b[2Jwritten over";
  ASSERT_EQ(write(t.slave(), scribble.data(), scribble.size()),
            static_cast<ssize_t>(scribble.size()));
  t.Sync();
  ASSERT_EQ(t.Row(1).substr(0, 12), "written over");
  // Any other key leaves the terminal as it is: the device believes it shows the page.
  t.Type("x");
  EXPECT_EQ(t.device()->ReadKey(), Plain('x'));
  t.Sync();
  EXPECT_EQ(t.Row(1).substr(0, 12), "written over");

  t.Type("\x0c");
  EXPECT_EQ(t.device()->ReadKey(), Plain(key::Ctrl('L')));
  t.Sync();
  EXPECT_EQ(t.Row(1), "top left" + std::string(72, ' '));
  EXPECT_EQ(t.Row(25), "bottom row" + std::string(70, ' '));
  EXPECT_EQ(Index(t.Cell(40, 12).bg), 7);
  EXPECT_FALSE(t.cursorVisible());
}

// A VT100 has no way to hide the cursor: where the design hides it, it waits in the page's
// bottom right corner instead of where the last text was written.
TEST(TerminalDeviceTest, ACursorThatCannotBeHiddenIsParkedInTheCorner) {
  for (const char* term : {"vt100", "xterm-256color"}) {
    SCOPED_TRACE(term);
    PtyTerminal t(term);
    ASSERT_TRUE(t.device()) << t.error();
    Console con(*t.device());
    Fill(con, 0x70);
    con.SetCursorVisible(false);
    t.device()->Present();
    t.Sync();
    // As the editor leaves the listing: the last text written is in the middle of the page.
    WriteAt(con, 3, 4, "left");
    t.device()->Present();
    t.Sync();
    const bool canHide = std::string_view(term) != "vt100";
    EXPECT_EQ(t.cursorVisible(), !canHide);
    if (!canHide) {
      EXPECT_EQ(t.Cursor().row, 24);
      EXPECT_EQ(t.Cursor().col, 79);
    }

    // Shown again, it stands where the program put it.
    con.GoTo(10, 5);
    con.SetCursorVisible(true);
    t.device()->Present();
    t.Sync();
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_EQ(t.Cursor().row, 4);
    EXPECT_EQ(t.Cursor().col, 9);
  }
}

TEST(TerminalDeviceTest, GivesTheTerminalBack) {
  PtyTerminal t("xterm-256color");
  ASSERT_TRUE(t.device()) << t.error();
  {
    Console con(*t.device());
    Fill(con, 0x70, "x");
    con.SetCursorVisible(false);
    t.device()->Present();
    t.Sync();
    EXPECT_TRUE(t.altScreen());
    EXPECT_FALSE(t.cursorVisible());
    termios during{};
    tcgetattr(t.slave(), &during);
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON), 0u);
  }
  t.device()->Restore();
  t.Sync();
  EXPECT_FALSE(t.altScreen());
  EXPECT_TRUE(t.cursorVisible());
  termios after{};
  tcgetattr(t.slave(), &after);
  EXPECT_EQ(after.c_lflag, t.modesBefore().c_lflag);
  EXPECT_EQ(after.c_iflag, t.modesBefore().c_iflag);
  EXPECT_EQ(after.c_oflag, t.modesBefore().c_oflag);
}

// Exit ends the process, so it runs in a child; this side plays the terminal.
TEST(TerminalDeviceTest, ExitShowsTheLastScreenGivesTheTerminalBackAndEndsWithTheCode) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  termios before{};
  tcgetattr(slave, &before);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(master);
    TerminalOptions options;
    options.inFd = slave;
    options.outFd = slave;
    options.term = "xterm-256color";
    std::string error;
    auto device = TerminalDevice::Open(options, error);
    if (!device) _exit(100);
    Console con(*device);
    Fill(con, 0x07, "the last screen");
    con.SetCursorVisible(true);
    device->Exit(3);
  }
  close(slave);
  std::string output;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);  // fails once the child has closed the slave
    if (n <= 0) break;
    output.append(buf, static_cast<std::size_t>(n));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  const std::size_t shown = output.find("the last screen");
  const std::size_t left = output.rfind("\x1b[?1049l");
  EXPECT_NE(shown, std::string::npos);
  ASSERT_NE(left, std::string::npos) << "the alternate screen is left";
  EXPECT_LT(shown, left);
  EXPECT_NE(output.rfind("\x1b[?25h"), std::string::npos) << "the cursor is shown";
  termios after{};
  tcgetattr(master, &after);  // the slave's modes, as the pseudo-terminal keeps them
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(master);
}

TEST(TerminalDeviceTest, RefusesATerminalItCannotDriveWithAReason) {
  for (const char* term : {"no-such-terminal", "dumb"}) {
    PtyTerminal t(term);
    EXPECT_EQ(t.device(), nullptr) << term;
    EXPECT_NE(t.error().find(term), std::string::npos) << t.error();
  }
}

}  // namespace
}  // namespace orv
