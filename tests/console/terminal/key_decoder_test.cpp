/*
 * Feeds DecodeBurst one burst of terminal input at a time and compares the PC key events it queues
 * with the expected list. A burst mixes single characters with function keys that curses has
 * already recognised, which K, C and Chars build. One test body runs over two tables: the first
 * covers named keys, characters and Esc sequences, the second mouse reports. Input without a PC
 * key must still give an event, while a mouse report must give none, so the tables check both what
 * is decoded and what is swallowed.
 */
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/terminal/key_map.h"

namespace orv {
namespace {

// One burst and the whole list of events it must give, in order. An empty list means that the
// burst is dropped without a trace. The name becomes part of the test's name, so it holds only
// letters and digits and is used once in its table.
struct BurstCase {
  const char* name;
  std::vector<TermInput> burst;
  std::vector<KeyEvent> keys;
};

// GoogleTest finds this by argument type and prints the case's name instead of a dump of the
// struct's bytes.
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

// A function key curses recognised, by the name keyname() gives it.
TermInput K(const char* name) { return TermInput::Key(KeyFromName(name)); }
TermInput C(char32_t ch) { return TermInput::Char(ch); }
// Each code point becomes one input, so the literals need the U prefix and "ñ" is a single
// character rather than two UTF-8 bytes. A literal passed here ends at its first zero, which is
// why the Nul case calls C(0) instead.
std::vector<TermInput> Chars(std::u32string_view s) {
  std::vector<TermInput> out;
  for (char32_t c : s) out.push_back(C(c));
  return out;
}

// Expected where input was read but stands for no PC key. It is an event of its own: "\x1b[99~x"
// gives one of these for the whole sequence and then a plain x, not five stray characters.
constexpr KeyEvent kUnknown{0, 0};
constexpr KeyEvent kEsc = Plain(key::kEsc);

class DecodeBurstTest : public testing::TestWithParam<BurstCase> {};

TEST_P(DecodeBurstTest, GivesThePcKeys) {
  // The queue starts empty, so what it holds afterwards comes from this burst alone.
  std::deque<KeyEvent> out;
  DecodeBurst(GetParam().burst, out);
  // Copied to a vector because a deque and a vector do not compare. Equality covers order and
  // count, so an extra or missing event fails too.
  EXPECT_EQ(std::vector<KeyEvent>(out.begin(), out.end()), GetParam().keys);
}

// Function keys come in blocks of twelve: plain from 1, Shift from 13, Ctrl from 25, Ctrl again
// from 37 and Alt from 49. KEY_F(58) is the tenth of its block, so 104 + 9 gives 113; the eleventh
// and twelfth have codes apart, as 133 and 134 show. An Esc joins a following letter as Alt but
// stays a key of its own before KEY_UP; two Escs before KEY_LEFT make Alt-Left, 155. The Alt
// literals are split because a hex escape takes every hex digit after it: "\x1ba" would be one
// character, not Esc and "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBurstTest,
    testing::Values(
        // Function keys curses recognised, by their names.
        BurstCase{"Arrows",
                  {K("KEY_UP"), K("KEY_DOWN"), K("KEY_LEFT"), K("KEY_RIGHT")},
                  {Extended(72), Extended(80), Extended(75), Extended(77)}},
        BurstCase{"PageAndEditKeys",
                  {K("KEY_PPAGE"), K("KEY_NPAGE"), K("KEY_IC"), K("KEY_DC")},
                  {Extended(73), Extended(81), Extended(82), Extended(83)}},
        BurstCase{
            "HomeAndEndVariants",
            {K("KEY_HOME"), K("KEY_END"), K("KEY_FIND"), K("KEY_SELECT"), K("KEY_A1"), K("KEY_C1")},
            {Extended(71), Extended(79), Extended(71), Extended(79), Extended(71), Extended(79)}},
        BurstCase{"ShiftGivesThePlainCursorKey",
                  {K("KEY_SLEFT"), K("kUP"), K("kDN3"), K("kRIT2")},
                  {Extended(75), Extended(72), Extended(160), Extended(77)}},
        BurstCase{"CtrlCursorKeys",
                  {K("kLFT5"), K("kRIT5"), K("kHOM5"), K("kEND5"), K("kPRV5"), K("kNXT5"),
                   K("kUP5"), K("kDN5"), K("kIC5"), K("kDC5"), K("kLFT6"), K("kLFT7")},
                  {Extended(115), Extended(116), Extended(119), Extended(117), Extended(132),
                   Extended(118), Extended(141), Extended(145), Extended(146), Extended(147),
                   Extended(115), Extended(115)}},
        BurstCase{"AltCursorKeys",
                  {K("kLFT3"), K("kHOM3"), K("kDC4")},
                  {Extended(155), Extended(151), Extended(163)}},
        BurstCase{"FunctionKeysPlainShiftCtrlAlt",
                  {K("KEY_F(1)"), K("KEY_F(10)"), K("KEY_F(11)"), K("KEY_F(12)"), K("KEY_F(13)"),
                   K("KEY_F(24)"), K("KEY_F(25)"), K("KEY_F(36)"), K("KEY_F(37)"), K("KEY_F(49)"),
                   K("KEY_F(58)"), K("KEY_F(60)")},
                  {Extended(59), Extended(68), Extended(133), Extended(134), Extended(84),
                   Extended(136), Extended(94), Extended(138), Extended(94), Extended(104),
                   Extended(113), Extended(140)}},
        BurstCase{"OtherNamedKeys",
                  {K("KEY_BTAB"), K("KEY_BACKSPACE"), K("KEY_ENTER")},
                  {Extended(15), Plain(8), Plain(13)}},
        BurstCase{"NamesItDoesNotKnow",
                  {K("KEY_F(64)"), K("KEY_F(0)"), K("KEY_MOUSE"), K("kFOO5"), K("")},
                  {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown}},
        // Characters.
        BurstCase{
            "PrintableAscii", Chars(U"a Z~"), {Plain('a'), Plain(' '), Plain('Z'), Plain('~')}},
        BurstCase{"ControlKeys",
                  Chars(U"\r\t\x7f\x08\x01\x1a"),
                  {Plain(13), Plain(9), Plain(8), Plain(8), Plain(1), Plain(26)}},
        BurstCase{"LettersBeyondAsciiAsCp437",
                  Chars(U"áéíóúñÑü"),
                  {Plain(160), Plain(130), Plain(161), Plain(162), Plain(163), Plain(164),
                   Plain(165), Plain(129)}},
        BurstCase{"CharactersCp437Lacks", Chars(U"€\u4e2d"), {kUnknown, kUnknown}},
        BurstCase{"Nul", {C(0)}, {kUnknown}},
        // Esc and what follows it at once.
        BurstCase{"EscAlone", {C(27)}, {kEsc}},
        BurstCase{"AltLetterAndDigit",
                  Chars(U"\x1b"
                        U"a\x1b"
                        U"Y\x1b"
                        U"1\x1b"
                        U"0"),
                  {Extended(30), Extended(21), Extended(120), Extended(129)}},
        BurstCase{"AltPunctuation", Chars(U"\x1b-\x1b/"), {Extended(130), Extended(53)}},
        BurstCase{"EscThenEnterIsTwoKeys", Chars(U"\x1b\r"), {kEsc, Plain(13)}},
        BurstCase{"EscEscIsTwoPresses", Chars(U"\x1b\x1b"), {kEsc, kEsc}},
        BurstCase{"EscThenAKeyIsTwoKeys", {C(27), K("KEY_UP")}, {kEsc, Extended(72)}},
        BurstCase{"EscEscCursorKeyIsAltWithIt", {C(27), C(27), K("KEY_LEFT")}, {Extended(155)}},
        BurstCase{"EscThenLetterBeyondAscii", Chars(U"\x1bñ"), {kEsc, Plain(164)}},
        BurstCase{
            "UnknownControlSequenceIsOneUnknownKey", Chars(U"\x1b[99~x"), {kUnknown, Plain('x')}},
        BurstCase{"UnknownSequenceWithParameters", Chars(U"\x1b[1;9A\r"), {kUnknown, Plain(13)}},
        BurstCase{"UnknownSs3Sequence", Chars(U"\x1bOz"), {kUnknown}},
        BurstCase{"EscBracketAloneIsAltBracket", Chars(U"\x1b["), {Extended(26)}},
        BurstCase{"EscOAloneIsAltO", Chars(U"\x1bO"), {Extended(24)}},
        BurstCase{"CutOffSequence", Chars(U"\x1b[12"), {kUnknown}},
        // Terminals read a parameter byte after an intermediate one on to the final byte.
        BurstCase{"ParameterAfterAnIntermediate", Chars(U"\x1b[1-2A\r"), {kUnknown, Plain(13)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reports of the mouse that curses left to the decoder (the terminal's entry names the other form,
// or no mouse was asked for): each is dropped whole, well formed or not, and what follows it is
// read as ever. An X10 report's bytes come as characters, a byte that is no UTF-8 as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    MouseReports, DecodeBurstTest,
    testing::Values(
        BurstCase{"X10Press", Chars(U"\x1b[M !!"), {}},
        BurstCase{"X10ThenTyping", Chars(U"\x1b[M #(a\r"), {Plain('a'), Plain(13)}},
        BurstCase{"X10Wheel", Chars(U"\x1b[M`00\x1b[Ma00"), {}},
        // Column 95 is DEL; beyond it the bytes are no UTF-8, and the farthest is 255.
        BurstCase{"X10AtTheEdges", Chars(U"\x1b[M \x7f!\x1b[M \uFFFD\uFFFDx"), {Plain('x')}},
        // A release (button byte "#") on row 45, whose byte is an "M" again.
        BurstCase{"X10ReleaseOnRowFortyFive", Chars(U"\x1b[M#!M"), {}},
        BurstCase{"X10CutOff", Chars(U"\x1b[M !"), {}},
        BurstCase{"X10BeforeAKey", {C(27), C('['), C('M'), C(' '), K("KEY_UP")}, {Extended(72)}},
        BurstCase{"SgrPressAndRelease", Chars(U"\x1b[<0;5;5M\x1b[<0;5;5m"), {}},
        BurstCase{"SgrWheel", Chars(U"\x1b[<64;80;25M\x1b[<65;1;1M"), {}},
        BurstCase{"SgrWithNegatives", Chars(U"\x1b[<-1;-1;-1M"), {}},
        BurstCase{"SgrOverlong", Chars(U"\x1b[<0;99999999999;1;7;8M\r"), {Plain(13)}},
        BurstCase{"SgrCutOff", Chars(U"\x1b[<0;5"), {}},
        BurstCase{"SgrCutOffByAKey", {C(27), C('['), C('<'), C('0'), K("KEY_UP")}, {Extended(72)}},
        BurstCase{"SgrWithoutParameters", Chars(U"\x1b[<Mz"), {Plain('z')}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv
