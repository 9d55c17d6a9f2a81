/*
 * Reads the text of a cases file into test cases and writes a case's expectations back in the same
 * notation. ReadCases gives each line with something to read to a LineReader, which cuts off the
 * name, then pulls tokens one at a time and fills a TestCase from left to right. From the tape on,
 * each step that Read calls finds its first token already in token_ and leaves the first one it
 * did not use there, so their order is fixed. A step that fails returns a Mistake, which ends the
 * line and becomes its error.
 */
#include "grading/cases.h"

#include <algorithm>
#include <array>

#include "grading/words.h"
#include "machine/core/program.h"
#include "text/ascii.h"
#include "text/cp437.h"

namespace orv::grading {

// The cases file is read as the assembler reads a source: line by line, as characters.
using source::ForEachLine;
using source::IsBlank;
using source::IsDigit;
using source::IsNameChar;
using source::kMaxErrors;
using source::QuotedWord;
using source::SourceLine;
using source::SourceNote;
using source::Utf8;

namespace {

struct EndingWords {
  Ending ending;
  std::array<std::u32string_view, 3> words;  // up to three, the rest empty
};

// IsWord lowers only the token, so the words here must be in lower case. No entry begins with all
// the words of another, so their order is free; an ending that extended halt by a word would have
// to come before it, since ReadEnding takes the first full match.
constexpr EndingWords kEndings[] = {
    {Ending::kHalt, {U"halt"}},
    {Ending::kOffTape, {U"off", U"the", U"tape"}},
    {Ending::kNoHalt, {U"no", U"halt", U"instruction"}},
    {Ending::kBadJump, {U"bad", U"jump"}},
    {Ending::kNeverHalts, {U"never", U"halts"}},
};

// Written out by hand for the messages, so a new ending has to be added here as well as in
// kEndings and EndingName.
constexpr std::string_view kEndingList =
    "halt, off the tape, no halt instruction, bad jump or never halts";

enum class Kind { kString, kWord, kArrow, kComma, kEnd };

struct Token {
  Kind kind = Kind::kEnd;
  std::u32string text;  // a word as written; a string with its escapes undone
  int column = 0;
  // A string: the column of each of its characters, for pointing at one.
  std::vector<int> columns;
};

// A mistake on the line: where, and what.
struct Mistake {
  int column;
  std::string message;
};

// The dot keeps a window such as 10..11 in one word, which ReadTapeCheck then recognises by its
// two dots.
bool IsWordChar(char32_t c) { return IsNameChar(c) || c == '-' || c == '.'; }

// The tokens of one line, up to a comment.
class Tokens {
 public:
  Tokens(const SourceLine& line, std::size_t from) : line_(&line), pos_(from) {}

  // The next token, or a mistake.
  std::optional<Mistake> Next(Token& t) {
    const std::u32string& s = line_->chars;
    while (pos_ < s.size() && IsBlank(s[pos_])) ++pos_;
    // The reader hands in the same token each time, and both strings and words append to its text,
    // so what the last one left has to go first. It also sets the kind to kEnd, which the return
    // at the end of the line relies on.
    t = {};
    t.column = static_cast<int>(pos_) + 1;
    // pos_ stays put here, so asking again gives kEnd again. A # inside a text does not get here,
    // since String takes in everything up to the closing quote.
    if (pos_ >= s.size() || s[pos_] == '#') return std::nullopt;
    const char32_t c = s[pos_];
    if (c == '"') return String(t);
    if (c == ',') {
      t.kind = Kind::kComma;
      ++pos_;
      return std::nullopt;
    }
    // Has to come before the word test: a dash is a word character too, so an arrow would
    // otherwise be taken for the start of a word.
    if (c == '-' && pos_ + 1 < s.size() && s[pos_ + 1] == '>') {
      t.kind = Kind::kArrow;
      pos_ += 2;
      return std::nullopt;
    }
    if (IsWordChar(c)) {
      t.kind = Kind::kWord;
      while (pos_ < s.size() && IsWordChar(s[pos_])) t.text += s[pos_++];
      return std::nullopt;
    }
    return Mistake{t.column, "unexpected " + QuotedWord(std::u32string(1, c))};
  }

 private:
  std::optional<Mistake> String(Token& t) {
    const std::u32string& s = line_->chars;
    t.kind = Kind::kString;
    ++pos_;
    while (pos_ < s.size() && s[pos_] != '"') {
      // Taken before a backslash is skipped, so an escaped character is reported at its backslash:
      // on a line that starts with "a\"b" the columns are 2, 3 and 5.
      const int column = static_cast<int>(pos_) + 1;
      if (s[pos_] == '\\') {
        if (pos_ + 1 >= s.size() || (s[pos_ + 1] != '"' && s[pos_ + 1] != '\\')) {
          return Mistake{column, "a backslash in a text is \\\" (a quote) or \\\\ (a backslash)"};
        }
        ++pos_;
      }
      t.text += s[pos_++];
      t.columns.push_back(column);
    }
    if (pos_ >= s.size()) return Mistake{t.column, "the text has no closing quote"};
    ++pos_;
    return std::nullopt;
  }

  const SourceLine* line_;
  std::size_t pos_;
};

std::u32string Lower(std::u32string_view s) {
  std::u32string out(s);
  for (char32_t& c : out) c = AsciiLower(c);
  return out;
}

// A whole number, saturated well above any that is allowed.
std::optional<uint64_t> Number(const Token& t) {
  // An empty word can come from ReadWindow, which splits ..5 into nothing and 5.
  if (t.kind != Kind::kWord || t.text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char32_t d : t.text) {
    if (!IsDigit(d)) return std::nullopt;
    value = std::min<uint64_t>(value * 10 + (d - '0'), uint64_t{1} << 62);
  }
  return value;
}

// Reads one line into the case it is given. It keeps references to both, so they must outlive it,
// and after a mistake the case may be half filled and is to be dropped, as ReadCases does.
class LineReader {
 public:
  LineReader(const SourceLine& line, TestCase& c) : line_(line), case_(c) {}

  std::optional<Mistake> Read() {
    std::size_t start = 0;
    if (auto m = ReadName(start)) return m;
    tokens_.emplace(line_, start);
    if (auto m = Advance()) return m;
    if (auto m = ReadTape()) return m;
    if (auto m = ReadSettings()) return m;
    if (auto m = ReadEnding()) return m;
    return ReadChecks();
  }

 private:
  std::optional<Mistake> Advance() { return tokens_->Next(token_); }

  // Ignores ASCII case in the token, not in the argument, which must be in lower case. A quoted
  // text does not match, so "blank" in quotes is a tape text of five symbols.
  bool IsWord(std::u32string_view word) const {
    return token_.kind == Kind::kWord && Lower(token_.text) == word;
  }

  // The name is whatever stands before a colon that comes ahead of the tape text.
  std::optional<Mistake> ReadName(std::size_t& start) {
    const std::u32string& s = line_.chars;
    std::size_t i = 0;
    // Stops at whichever comes first of a quote, a #, a colon and an arrow, so a colon inside the
    // tape text or a comment makes no name. For zero plus zero: "+" the scan ends at index 14, the
    // name is the 14 characters before it, and start becomes 15.
    while (i < s.size() && s[i] != '"' && s[i] != '#' && s[i] != ':' &&
           !(s[i] == '-' && i + 1 < s.size() && s[i + 1] == '>')) {
      ++i;
    }
    if (i >= s.size() || s[i] != ':') return std::nullopt;
    std::size_t first = 0, last = i;
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    if (first == last) return Mistake{static_cast<int>(i) + 1, "a name goes before the colon"};
    case_.name = Utf8(std::u32string_view(s).substr(first, last - first));
    start = i + 1;
    return std::nullopt;
  }

  // The text of a string token in the code page of the tape.
  std::optional<Mistake> Cells(const Token& t, std::string& cells) {
    cells.clear();
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      const auto byte = Cp437FromUnicode(t.text[i]);
      if (!byte) {
        return Mistake{t.columns[i],
                       QuotedWord(std::u32string(1, t.text[i])) + " is not a symbol of the tape"};
      }
      cells += static_cast<char>(*byte);
    }
    return std::nullopt;
  }

  // The first symbol stands on cell `from` itself, hence the - 1: three symbols from cell 10 end
  // on cell 12.
  static std::optional<Mistake> Fits(const Token& t, uint64_t from, std::size_t length) {
    if (from + length - 1 <= static_cast<uint64_t>(TapeCapacity) || length == 0) {
      return std::nullopt;
    }
    return Mistake{t.column,
                   "the text runs past cell " + std::to_string(TapeCapacity) + ", the last one"};
  }

  std::optional<Mistake> ReadTape() {
    if (IsWord(U"blank")) {
      case_.tapeAsWritten = "blank";
      return Advance();
    }
    if (token_.kind != Kind::kString) {
      return Mistake{token_.column, "a case starts with the tape text in double quotes, or blank"};
    }
    if (auto m = Cells(token_, case_.tape)) return m;
    tapeToken_ = token_;
    case_.tapeAsWritten = Utf8(token_.text);
    return Advance();
  }

  // `mostText`: how the message writes `most`, where its digits would not read at a glance.
  std::optional<Mistake> ReadCell(std::string_view what, uint64_t most, uint64_t& value,
                                  std::string_view mostText = {}) {
    // On entry token_ is still the keyword, and on success it is the token after the number. The
    // keyword is kept because a line that ends right after it offers no better place to point at.
    const Token word = token_;
    if (auto m = Advance()) return m;
    const auto n = Number(token_);
    const std::string range =
        "from 1 to " + (mostText.empty() ? std::to_string(most) : std::string(mostText));
    if (!n) {
      return Mistake{token_.kind == Kind::kEnd ? word.column : token_.column,
                     std::string(what) + " needs a number " + range};
    }
    if (*n < 1 || *n > most) return Mistake{token_.column, std::string(what) + " must be " + range};
    value = *n;
    return Advance();
  }

  std::optional<Mistake> ReadSettings() {
    // at has a default, so the case itself cannot show whether it was given; limit is an optional
    // and can.
    bool haveAt = false;
    while (token_.kind != Kind::kArrow) {
      const int column = token_.column;
      uint64_t value = 0;
      if (IsWord(U"at")) {
        if (haveAt) return Mistake{column, "at is given twice"};
        if (auto m = ReadCell("at", TapeCapacity, value)) return m;
        case_.at = static_cast<int>(value);
        haveAt = true;
      } else if (IsWord(U"limit")) {
        if (case_.limit) return Mistake{column, "limit is given twice"};
        if (auto m = ReadCell("limit", kMostSteps, value, kMostStepsText)) return m;
        case_.limit = value;
      } else if (token_.kind == Kind::kEnd) {
        return Mistake{column,
                       std::string("missing -> and the ending: ") + std::string(kEndingList)};
      } else {
        return Mistake{column, "expected at CELL, limit N or -> and the ending, not " +
                                   QuotedWord(token_.text.empty() ? U"," : token_.text)};
      }
    }
    // Waits until here because at comes after the text, so the cell where the text starts is not
    // known before.
    if (tapeToken_) {
      if (auto m = Fits(*tapeToken_, static_cast<uint64_t>(case_.at), case_.tape.size())) return m;
    }
    return Advance();
  }

  std::optional<Mistake> ReadEnding() {
    const int column = token_.column;
    for (const EndingWords& e : kEndings) {
      // Tries the words of one ending from here; on a mismatch starts again from here.
      Tokens saved = *tokens_;
      Token savedToken = token_;
      bool matched = true;
      for (std::u32string_view word : e.words) {
        if (word.empty()) break;
        if (!IsWord(word)) {
          matched = false;
          break;
        }
        if (auto m = Advance()) return m;
      }
      if (matched) {
        case_.ending = e.ending;
        return std::nullopt;
      }
      *tokens_ = saved;
      // The two go back together: token_ is read ahead of the position in tokens_, so restoring
      // only one would lose or repeat a word. After `off tape` the next ending is tried from `off`
      // again.
      token_ = savedToken;
    }
    return Mistake{column, std::string("expected the ending: ") + std::string(kEndingList)};
  }

  std::optional<Mistake> ReadChecks() {
    const bool ran = case_.ending != Ending::kBadJump && case_.ending != Ending::kNeverHalts;
    for (;;) {
      while (token_.kind == Kind::kComma) {
        if (auto m = Advance()) return m;
      }
      if (token_.kind == Kind::kEnd) return std::nullopt;
      const int column = token_.column;
      const std::u32string word = Lower(token_.text);
      // IsWord also asks for an unquoted word, which `word` alone does not show. So "head" in
      // quotes is refused here, and the comparisons below can go by the text.
      const bool known = IsWord(U"tape") || IsWord(U"head") || IsWord(U"pc");
      if (!known) {
        return Mistake{column, "expected tape, head or pc, not " +
                                   QuotedWord(token_.kind == Kind::kString ? U"\"" : token_.text)};
      }
      if (!ran) {
        return Mistake{column, "a run that " + std::string(EndingName(case_.ending)) +
                                   " leaves nothing to check"};
      }
      uint64_t value = 0;
      if (word == U"head") {
        if (case_.head) return Mistake{column, "head is given twice"};
        if (auto m = ReadCell("head", TapeCapacity, value)) return m;
        case_.head = static_cast<int>(value);
      } else if (word == U"pc") {
        if (case_.pc) return Mistake{column, "pc is given twice"};
        // After the last instruction, pc is one past it.
        if (auto m = ReadCell("pc", ProgramCapacity + 1, value)) return m;
        case_.pc = static_cast<int>(value);
      } else {
        if (case_.tapeCheck) return Mistake{column, "tape is given twice"};
        if (auto m = ReadTapeCheck()) return m;
      }
    }
  }

  std::optional<Mistake> ReadTapeCheck() {
    TapeCheck check;
    if (auto m = Advance()) return m;
    std::optional<Token> window;
    int last = 0;
    if (IsWord(U"from")) {
      uint64_t from = 0;
      if (auto m = ReadCell("tape from", TapeCapacity, from)) return m;
      check.from = static_cast<int>(from);
    } else if (token_.kind == Kind::kWord && token_.text.find(U"..") != std::u32string::npos) {
      if (auto m = ReadWindow(check, last)) return m;
      window = token_;
      if (auto m = Advance()) return m;
    }
    if (token_.kind != Kind::kString) {
      return Mistake{token_.column, "tape needs the text it must hold, in double quotes"};
    }
    if (auto m = Cells(token_, check.cells)) return m;
    // Comes before the test of check.from because a window sets that as well. The text must fill
    // the window exactly: 10..11 is 11 - 10 + 1 = 2 cells. Fits is not needed, as ReadWindow
    // already keeps the last cell on the tape.
    if (window) {
      const std::size_t size = static_cast<std::size_t>(last - *check.from + 1);
      if (check.cells.size() != size) {
        return Mistake{token_.column, "the text has " + Plural(check.cells.size(), "cell") +
                                          ", and " + Utf8(window->text) + " is " +
                                          Plural(size, "cell")};
      }
    } else if (check.from) {
      if (auto m = Fits(token_, static_cast<uint64_t>(*check.from), check.cells.size())) return m;
    } else if (check.cells.starts_with(' ') || check.cells.ends_with(' ')) {
      // An empty text gets past this test and asks for a blank tape; a text with a blank at either
      // edge could never match.
      return Mistake{token_.column,
                     "the written part of a tape never starts or ends with a blank; say where "
                     "the text stands with tape from CELL"};
    }
    case_.tapeCheck = std::move(check);
    return Advance();
  }

  // `FIRST..LAST`, the cells of a window: both on the tape, the first not after the last.
  std::optional<Mistake> ReadWindow(TapeCheck& check, int& last) {
    const std::u32string& text = token_.text;
    const std::size_t dots = text.find(U"..");
    Token first = token_, second = token_;
    first.text = text.substr(0, dots);
    second.text = text.substr(dots + 2);
    const auto a = Number(first), b = Number(second);
    const std::string range = "from 1 to " + std::to_string(TapeCapacity);
    if (!a || !b) {
      return Mistake{token_.column, "tape FIRST..LAST needs two cell numbers " + range};
    }
    if (*a < 1 || *b < 1 || *a > TapeCapacity || *b > TapeCapacity) {
      return Mistake{token_.column, "the cells of tape FIRST..LAST must be " + range};
    }
    if (*a > *b) return Mistake{token_.column, "tape FIRST..LAST needs FIRST no later than LAST"};
    check.from = static_cast<int>(*a);
    check.window = true;
    last = static_cast<int>(*b);
    return std::nullopt;
  }

  const SourceLine& line_;
  TestCase& case_;
  std::optional<Tokens> tokens_;
  Token token_;
  std::optional<Token> tapeToken_;
};

// A # counts here without regard to quotes, since only blanks can stand before it.
bool IsEmptyLine(const SourceLine& line) {
  for (char32_t c : line.chars) {
    if (c == '#') return true;
    if (!IsBlank(c)) return false;
  }
  return true;
}

std::string CellsText(std::string_view cells) { return Quoted(Cp437ToUtf8(cells)); }

}  // namespace

std::string_view EndingName(Ending ending) {
  switch (ending) {
    case Ending::kHalt: return "halt";
    case Ending::kOffTape: return "off the tape";
    case Ending::kNoHalt: return "no halt instruction";
    case Ending::kBadJump: return "bad jump";
    case Ending::kNeverHalts: return "never halts";
  }
  return "";
}

// A window does not store its last cell; it follows from the length, which ReadTapeCheck made
// equal to the window's: from 10 with two cells gives 10 + 2 - 1 = 11.
std::string TapeCheck::Words() const {
  std::string words = "tape ";
  if (from && window) {
    words += std::to_string(*from) + ".." +
             std::to_string(*from + static_cast<int>(cells.size()) - 1) + " ";
  } else if (from) {
    words += "from " + std::to_string(*from) + " ";
  }
  return words + CellsText(cells);
}

std::string TestCase::Expected() const {
  std::string text(EndingName(ending));
  if (tapeCheck) text += ", " + tapeCheck->Words();
  if (head) text += ", head " + std::to_string(*head);
  if (pc) text += ", pc " + std::to_string(*pc);
  return text;
}

std::string TestCase::Label() const {
  std::string label = std::to_string(line);
  label += ' ';
  // The word blank and the text "blank" both leave blank in tapeAsWritten; only the empty tape
  // shows that the word was meant.
  label += name.empty()
               ? (tapeAsWritten == "blank" && tape.empty() ? "blank" : Quoted(tapeAsWritten))
               : Shown(name);
  return label;
}

// A line with a mistake gives an error and no case, and reading goes on. So cases can be filled
// although errors is not empty, and a caller has to look at errors first.
CasesFile ReadCases(std::string_view text) {
  CasesFile file;
  ForEachLine(text, [&](const SourceLine& line) {
    if (line.badUtf8Column) {
      file.errors.push_back({line.number, *line.badUtf8Column, "the line is not valid UTF-8"});
    } else if (!IsEmptyLine(line)) {
      TestCase c;
      c.line = line.number;
      if (auto m = LineReader(line, c).Read()) {
        file.errors.push_back({line.number, m->column, std::move(m->message)});
      } else {
        file.cases.push_back(std::move(c));
      }
    }
    // A line adds at most one error, so the list ends at exactly kMaxErrors. Returning false stops
    // the walk over the lines; stoppedAtLine stays 0 when fewer errors were found.
    if (file.errors.size() < kMaxErrors) return true;
    file.stoppedAtLine = line.number;
    return false;
  });
  return file;
}

}  // namespace orv::grading
