/*
 * Turns a program's text into the simulator's instructions, with errors, warnings and a label list
 * beside them. One pass over the lines defines labels, checks stated instruction numbers and
 * appends one instruction at a time; a jump to a label is kept aside with its instruction's index,
 * since the label may stand further down. Once the lines are done, the kept jumps get their
 * targets, and only then are targets past the end looked for, because that check reads the final
 * values. Errors are gathered rather than ending the work at the first, and a result that is not
 * ok() keeps its notes but loses its program.
 */
#include "source/assembler.h"

#include <algorithm>
#include <map>
#include <optional>

#include "machine/core/step_core.h"
#include "source/source_text.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/words.h"

namespace orv::source {
namespace {

// A label's name, which is ASCII, as the characters it was read from.
std::u32string Utf32(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// The cast to char keeps a character whole only if it is ASCII, so this is for the run of name
// characters that ReadInstruction takes, not for arbitrary text.
std::string Lower(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) out += static_cast<char>(AsciiLower(c));
  return out;
}

// A jump target as written: a number, or a label resolved once every line has been read.
struct PendingLabel {
  // Counted from 0, so it is one less than the instruction's number. It is noted while the
  // instruction is still being read, before it is appended.
  std::size_t index;  // into the program
  std::string name;
  int line, column;
};

struct LabelDef {
  int target;  // the instruction it names; count + 1 when it stands after the last one
  int line;
};

class Assembler {
 public:
  // Good for one call per object: the result is moved out at the end, while the labels and pending
  // jumps stay behind.
  AsmResult Run(std::string_view source) {
    ForEachLine(source, [&](const SourceLine& line) {
      ParseLine(line);
      // The returned value tells ForEachLine whether to go on to the next line.
      if (!stopped_) return true;
      result_.stoppedAtLine = line.number;
      return false;
    });
    ResolveLabels();
    WarnAboutTargets();
    ListLabels();
    // Labels are resolved after the lines, so their errors come last; a user reads them in the
    // order of the text.
    std::stable_sort(result_.errors.begin(), result_.errors.end(),
                     [](const SourceNote& a, const SourceNote& b) {
                       return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    // ResolveLabels does not stop at the limit, so there can be more errors than that by now.
    // Cutting after the sort keeps those that come first in the text, whichever step found them.
    if (result_.errors.size() > kMaxErrors) {
      result_.errors.resize(kMaxErrors);
      result_.stoppedAtLine = result_.errors.back().line;
    }
    if (!result_.ok()) result_.program.clear();
    return std::move(result_);
  }

 private:
  // The reading position inside one line.
  struct Cursor {
    const SourceLine& line;
    std::size_t pos = 0;
    // A "#" ends the line for the parser. The quoted '#' is not mistaken for a comment because
    // ParseSymbol takes all three characters at once.
    bool AtEnd() const { return pos >= line.chars.size() || line.chars[pos] == '#'; }
    // Past the end this gives NUL, which spares callers a bounds check; where a real character
    // must be told from the end, HasMore decides. Neither of them stops at a comment.
    char32_t Peek(std::size_t ahead = 0) const {
      return pos + ahead < line.chars.size() ? line.chars[pos + ahead] : U'\0';
    }
    bool HasMore(std::size_t ahead = 0) const { return pos + ahead < line.chars.size(); }
    void SkipBlanks() {
      while (pos < line.chars.size() && IsBlank(line.chars[pos])) ++pos;
    }
    // Columns count characters from 1, not bytes, so an accented letter moves the column by one.
    int Column() const { return static_cast<int>(pos) + 1; }
    // The run of characters up to the next blank or comment, for quoting in a message.
    std::u32string_view Word() const {
      std::size_t end = pos;
      while (end < line.chars.size() && !IsBlank(line.chars[end]) && line.chars[end] != '#') ++end;
      return std::u32string_view(line.chars).substr(pos, end - pos);
    }
    // The position advances by the full n even where the text is shorter, so callers pass a length
    // they have already measured.
    std::u32string_view Take(std::size_t n) {
      auto s = std::u32string_view(line.chars).substr(pos, n);
      pos += n;
      return s;
    }
  };

  void Error(int line, int column, std::string message) {
    result_.errors.push_back({line, column, std::move(message)});
    // The line under way is still finished and may add further errors; Run looks at the flag only
    // between lines.
    if (result_.errors.size() >= kMaxErrors) stopped_ = true;
  }
  void Error(const Cursor& c, std::string message) {
    Error(c.line.number, c.Column(), std::move(message));
  }

  void ParseLine(const SourceLine& line) {
    if (line.badUtf8Column) {
      Error(line.number, *line.badUtf8Column, "the line is not valid UTF-8");
      return;
    }
    Cursor c{line};
    c.SkipBlanks();
    if (c.AtEnd()) return;

    std::optional<int> statedNumber;
    const int numberColumn = c.Column();
    if (IsDigit(c.Peek())) {
      // The whole word is taken, so "12x" is refused as one piece instead of being read as 12
      // followed by "x".
      auto digits = c.Word();
      if (!std::all_of(digits.begin(), digits.end(), IsDigit)) {
        Error(c, QuotedWord(digits) + " is neither an instruction number nor a word");
        return;
      }
      statedNumber = ToNumber(digits);
      c.Take(digits.size());
      c.SkipBlanks();
    }

    // Several labels may stand before one instruction, as in "a: b: left", and both then name it.
    // The colon must touch the name; without it nothing is taken, and the word is left to be read
    // as the instruction.
    while (IsNameStart(c.Peek())) {
      std::size_t n = 0;
      while (IsNameChar(c.Peek(n))) ++n;
      if (c.Peek(n) != ':') break;
      const int column = c.Column();
      DefineLabel(c.line.number, column, Utf8(c.Take(n)));
      c.Take(1);
      c.SkipBlanks();
    }
    if (c.AtEnd()) {
      if (statedNumber)
        Error(line.number, numberColumn, "an instruction number needs an instruction");
      return;
    }

    const int expected = static_cast<int>(result_.program.size()) + 1;
    // A wrong number is reported but the instruction is still read and kept at its real place, so
    // the following lines are counted from there.
    if (statedNumber && *statedNumber != expected) {
      Error(line.number, numberColumn,
            "instruction number " + std::to_string(*statedNumber) + " where " +
                std::to_string(expected) + " was expected");
    }
    if (expected == kLoadableInstructions + 1) {
      // No more instructions are kept: the program could never be loaded, and the rest of the
      // text is not read.
      Error(c, "more than " + std::to_string(kLoadableInstructions) +
                   " instructions, more than the simulator's table holds");
      stopped_ = true;
      return;
    }
    ParseInstruction(c);
  }

  void DefineLabel(int line, int column, std::string name) {
    // The number the next instruction will get: after 4 instructions a label names 5, even when it
    // stands alone on its line.
    const int target = static_cast<int>(result_.program.size()) + 1;
    // A repeated name leaves the first definition in place, which is how the message can quote its
    // line.
    auto [it, fresh] = labels_.try_emplace(name, LabelDef{target, line});
    if (!fresh) {
      Error(line, column,
            "label " + QuotedWord(Utf32(name)) + " is defined twice (first on line " +
                std::to_string(it->second.line) + ")");
    }
  }

  // An instruction that cannot be read still takes its place, so that the numbers and labels of
  // the lines after it stay right and report no errors of their own.
  void ParseInstruction(Cursor& c) {
    targetPlace_ = {};
    Instruction ins{};
    // The placeholder is a halt, but a label read before the failure, as in "goto loop x", stays
    // pending, so an unknown name there is still reported.
    if (!ReadInstruction(c, ins)) ins = Instruction{OpHalt, 0, 0};
    result_.program.push_back(ins);
    targetPlaces_.push_back(targetPlace_);
  }

  bool ReadInstruction(Cursor& c, Instruction& ins) {
    const int wordColumn = c.Column();
    std::size_t n = 0;
    while (IsNameChar(c.Peek(n))) ++n;
    const std::u32string_view raw = c.Word();
    const std::string word = Lower(c.Take(n));
    // The name characters must make up the whole word: in "left;" they number 4 out of 5, so all
    // of "left;" is quoted as unknown.
    if (n != raw.size() || word.empty()) {
      Error(c.line.number, wordColumn, UnknownWord(raw));
      return false;
    }
    if (word == "left") {
      ins.op = OpLeft;
    } else if (word == "right") {
      ins.op = OpRight;
    } else if (word == "halt") {
      ins.op = OpHalt;
    } else if (word == "write") {
      ins.op = OpWrite;
      if (!ParseSymbol(c, word, ins.symbol)) return false;
    } else if (word == "if") {
      ins.op = OpIf;
      // The symbol is read first, and a bad one skips the target, so an instruction reports only
      // its first problem.
      if (!ParseSymbol(c, word, ins.symbol) || !ParseTarget(c, word, ins.target)) return false;
    } else if (word == "goto") {
      ins.op = OpGoto;
      if (!ParseTarget(c, word, ins.target)) return false;
    } else {
      Error(c.line.number, wordColumn, UnknownWord(raw));
      return false;
    }
    c.SkipBlanks();
    if (!c.AtEnd()) {
      Error(c, "unexpected " + QuotedWord(c.Word()) + " after the instruction");
      return false;
    }
    return true;
  }

  static std::string UnknownWord(std::u32string_view raw) {
    return "unknown word " + QuotedWord(raw) + " (expected left, right, write, if, goto or halt)";
  }

  // A symbol is one character, or one character between single quotes: the space, "#" and the
  // quote itself can be written only so.
  bool ParseSymbol(Cursor& c, const std::string& word, uint8_t& symbol) {
    if (!IsBlank(c.Peek()) && c.HasMore() && c.Peek() != '#') {
      Error(c, "\"" + word + "\" needs a blank before its symbol");
      return false;
    }
    c.SkipBlanks();
    if (c.AtEnd()) {
      Error(c, "missing symbol after \"" + word + "\" (a space is written ' ', a # as '#')");
      return false;
    }
    const int column = c.Column();
    char32_t ch = c.Peek();
    // A leading quote always opens the quoted form, so ''' is the quote itself, while a lone ' is
    // an error.
    if (ch == '\'') {
      if (!c.HasMore(2) || c.Peek(2) != '\'') {
        Error(c, "a quoted symbol is one character between two quotes, such as ' ' or '''");
        return false;
      }
      ch = c.Peek(1);
      c.Take(3);
    } else {
      const auto w = c.Word();
      if (w.size() != 1) {
        Error(c, "a symbol is a single character, not " + QuotedWord(w));
        return false;
      }
      c.Take(1);
    }
    const auto byte = Cp437FromUnicode(ch);
    if (!byte || !kTypableSymbols.Has(*byte)) {
      Error(c.line.number, column,
            "symbol " + QuotedWord(std::u32string(1, ch)) +
                " is not one the editor accepts (the space to \"}\")");
      return false;
    }
    symbol = *byte;
    return true;
  }

  bool ParseTarget(Cursor& c, const std::string& word, int16_t& target) {
    // This catches a target that touches a quoted symbol, as in "if 'a'5"; an unquoted symbol is
    // already a word of its own.
    if (c.HasMore() && !IsBlank(c.Peek()) && c.Peek() != '#') {
      Error(c, "\"" + word + "\" needs a blank before its target");
      return false;
    }
    c.SkipBlanks();
    if (c.AtEnd()) {
      Error(c, "missing target after \"" + word + "\" (an instruction number or a label)");
      return false;
    }
    const std::u32string_view w = c.Word();
    targetPlace_ = {c.line.number, c.Column()};
    if (IsNameStart(w[0])) {
      if (!std::all_of(w.begin(), w.end(), IsNameChar)) {
        Error(c, QuotedWord(w) + " is not a label name");
        return false;
      }
      // The target is left at 0 here and filled in by ResolveLabels.
      pending_.push_back({result_.program.size(), Utf8(w), c.line.number, c.Column()});
      c.Take(w.size());
      return true;
    }
    // A sign is let through so that "-5" is reported as out of range rather than as no number; a
    // sign alone is refused.
    const std::size_t signs = (w[0] == '-' || w[0] == '+') ? 1 : 0;
    if (w.size() == signs || !std::all_of(w.begin() + signs, w.end(), IsDigit)) {
      Error(c, QuotedWord(w) + " is neither an instruction number nor a label");
      return false;
    }
    const long value = (w[0] == '-' ? -1 : 1) * ToNumber(w.substr(signs));
    // The bound is the table's capacity, not the program's length, which is not known yet.
    if (value < 1 || value > ProgramCapacity) {
      Error(c, "target " + ShownWord(w) + " is outside 1.." + std::to_string(ProgramCapacity));
      return false;
    }
    target = static_cast<int16_t>(value);
    c.Take(w.size());
    return true;
  }

  // The value of a run of digits, saturated well above any valid number.
  static int ToNumber(std::u32string_view digits) {
    long value = 0;
    // Capping at each digit keeps the product from overflowing however long the run is: 1234567
    // passes 123456 and ends at 1000000.
    for (char32_t d : digits) value = std::min(value * 10 + static_cast<long>(d - '0'), 1'000'000L);
    return static_cast<int>(value);
  }

  void ListLabels() {
    const int count = static_cast<int>(result_.program.size());
    std::vector<std::pair<int, SourceLabel>> byLine;
    for (const auto& [name, def] : labels_) {
      // With 5 instructions, a label after the last one has target 6 and is left out, as it names
      // nothing.
      if (def.target <= count)
        byLine.push_back({def.line, {static_cast<int16_t>(def.target), name}});
    }
    // The map yields the labels by name; the list is wanted in the order of the text.
    std::sort(byLine.begin(), byLine.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [line, label] : byLine) result_.labels.push_back(std::move(label));
  }

  void ResolveLabels() {
    // Lines that were not read may define the labels or add instructions after them.
    if (stopped_) return;
    const int count = static_cast<int>(result_.program.size());
    for (const PendingLabel& p : pending_) {
      const auto it = labels_.find(p.name);
      if (it == labels_.end()) {
        Error(p.line, p.column, "unknown label " + QuotedWord(Utf32(p.name)));
      } else if (it->second.target > count) {
        Error(p.line, p.column,
              "label " + QuotedWord(Utf32(p.name)) +
                  " stands after the last instruction and names none");
      } else if (p.index < result_.program.size()) {
        result_.program[p.index].target = static_cast<int16_t>(it->second.target);
      }
    }
  }

  // A target past the last instruction is what the editor allows, so it is written, but the run's
  // check would refuse it.
  void WarnAboutTargets() {
    const int count = static_cast<int>(result_.program.size());
    for (std::size_t i = 0; i < result_.program.size(); ++i) {
      const Instruction& ins = result_.program[i];
      if (JumpsOutside(ins, static_cast<int16_t>(count))) {
        result_.warnings.push_back({targetPlaces_[i].line, targetPlaces_[i].column,
                                    "instruction " + std::to_string(i + 1) + " jumps to " +
                                        std::to_string(ins.target) +
                                        ", past the last instruction (" + std::to_string(count) +
                                        "): a run stops there with \"salto muy largo,\""});
      }
    }
  }

  AsmResult result_;
  bool stopped_ = false;
  std::map<std::string, LabelDef> labels_;
  std::vector<PendingLabel> pending_;
  // Where each instruction's target was written, for the warnings.
  struct Place {
    int line = 0, column = 0;
  };
  // Runs parallel to the program: ParseInstruction appends to both, with line and column 0 where
  // no target was read.
  std::vector<Place> targetPlaces_;
  Place targetPlace_;
};

}  // namespace

AsmResult Assemble(std::string_view source) { return Assembler{}.Run(source); }

}  // namespace orv::source
