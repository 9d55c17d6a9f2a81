#include "tools/tur/test_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/tur/messages.h"

namespace orv::tur {
namespace {

std::string CaseName(std::string_view casesName, const TestCase& c) {
  return DisplayName(casesName) + ":" + c.Label();
}

// The message of a case that failed.
std::string Failure(const TestCase& c, const CaseResult& r, const ProgramUnderTest& p) {
  if (r.error) return p.problem.message;
  return ExpectedGot(c.Expected(), r.got);
}

// A word for the shell, as it reads it back: names and texts that it would take as they stand are
// left bare, others go between single quotes (a quote inside written '\''), and a word with
// anything that Shown escapes (a control character, a byte that is not UTF-8) between $'...', those
// bytes written as escapes, so that the line shows safely and still names the file when pasted.
std::string ShellWord(std::string_view word) {
  const bool bare = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("+-_./=,:@%").find(c) != std::string_view::npos;
  });
  if (bare) return std::string(word);
  if (Shown(word) == word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  std::string out = "$'";
  for (std::size_t i = 0; i < word.size();) {
    char32_t cp = 0;
    const std::size_t length = WellFormedUtf8(word.substr(i), cp);
    const std::string_view character = word.substr(i, std::max<std::size_t>(length, 1));
    i += character.size();
    if (length != 0 && !NeedsEscape(cp)) {
      if (cp == '\\' || cp == '\'') out += '\\';
      out += character;
    } else if (length != 0 && (cp == '\n' || cp == '\t' || cp == '\r')) {
      out += cp == '\n' ? "\\n" : cp == '\t' ? "\\t" : "\\r";
    } else {
      // Each byte in octal, three digits always, so that no digit after it is read into it.
      for (const char byte : character) {
        const auto b = static_cast<unsigned char>(byte);
        out += '\\';
        for (const int shift : {6, 3, 0}) out += static_cast<char>('0' + ((b >> shift) & 7));
      }
    }
  }
  return out + "'";
}

// The one command line that runs the case again as it ran here, tracing its first steps: all of
// them when they are few, else as many as a screen holds.
constexpr uint64_t kStepsTraced = 40;

std::string RunAgain(const std::string& program, const TestCase& c, const CaseResult& r,
                     const GradeOptions& options) {
  std::string line = "tur run " + ShellWord(program);
  if (!c.tape.empty()) line += " --tape " + ShellWord(c.tapeAsWritten);
  if (c.at != kStartHead) line += " --at " + std::to_string(c.at);
  if (r.end == RunEnd::kEmpty || r.end == RunEnd::kJumpError) return line;
  if (r.end == RunEnd::kStepLimit) {
    line += " --max-steps " + std::to_string(c.limit.value_or(options.defaultLimit));
  }
  if (r.end == RunEnd::kLoop) line += " --detect-loops";
  line += " --trace";
  if (r.steps + 1 > kStepsTraced) line += " | head -n " + std::to_string(kStepsTraced);
  return line;
}

// The feedback of a case that failed, below its first line: what went wrong, indented, and how to
// see it happen.
std::string Explained(const std::string& program, const TestCase& c, const CaseResult& r,
                      const GradeOptions& options) {
  std::string text;
  for (const std::string& line : Explanation(c, r)) text += "    " + line + "\n";
  return text + "    to see it: " + RunAgain(program, c, r, options) + "\n";
}

std::size_t Passed(const std::vector<CaseResult>& results) {
  return static_cast<std::size_t>(
      std::count_if(results.begin(), results.end(), [](const CaseResult& r) { return r.passed; }));
}

std::string Totalled(std::size_t passed, std::size_t failed) {
  return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
}

// Every line of `text` shown safely, the line ends kept. The words of a report are shown so as
// they are made, and this is the last guard: whatever XML or YAML forbids, a control character, a
// noncharacter or a byte that is not UTF-8, is written as its escape, never as it is.
std::string ShownLines(std::string_view text) {
  std::string out;
  for (;;) {
    const std::size_t end = text.find('\n');
    out += Shown(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    out += '\n';
    text.remove_prefix(end + 1);
  }
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (char c : ShownLines(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// A YAML scalar in single quotes, on one line and shown safely, where only the quote itself needs
// doubling.
std::string YamlQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : Shown(text)) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// A TAP description: "#" would begin a directive.
std::string TapDescription(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '#') out += '\\';
    out += c;
  }
  return out;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", s);
  return text;
}

}  // namespace

// Every result that did not pass counts as failed, errors included. `unreadable` is set only for a
// program that could not be read, not for one that failed to load for another reason.
Totals Count(const Grading& g) {
  Totals t;
  for (std::size_t p = 0; p < g.programs.size(); ++p) {
    const std::size_t passed = Passed(g.results[p]);
    t.passed += passed;
    t.failed += g.results[p].size() - passed;
    if (g.programs[p].problem.failure == LoadFailure::kUnreadable) t.unreadable = true;
  }
  return t;
}

std::string TableReport(std::string_view casesName, const std::vector<TestCase>& cases,
                        const Grading& g, const ReportOptions& report) {
  std::string failures, rows;
  std::size_t widest = 0;
  for (const ProgramUnderTest& p : g.programs)
    widest = std::max(widest, Columns(DisplayName(p.name)));
  // One very long name must not push the totals of every other row far to the right.
  widest = std::min<std::size_t>(widest, 40);
  for (std::size_t p = 0; p < g.programs.size(); ++p) {
    const ProgramUnderTest& program = g.programs[p];
    const std::string name = DisplayName(program.name);
    if (!program.loaded) {
      // Said once for the program instead of once per case; its row of totals still follows below.
      failures += program.problem.message + "\n";
    } else {
      for (std::size_t c = 0; c < cases.size(); ++c) {
        const CaseResult& r = g.results[p][c];
        if (r.passed) continue;
        if (report.brief) {
          failures += name + ": " + CaseName(casesName, cases[c]) + ": " +
                      Failure(cases[c], r, program) + "\n";
        } else {
          failures += name + ": " + CaseName(casesName, cases[c]) + ": failed\n" +
                      Explained(program.name, cases[c], r, report.grade);
        }
      }
    }
    const std::size_t passed = Passed(g.results[p]);
    // With `widest` at 12, a name of 5 columns gets 9 spaces. A name beyond the cap of 40 gets 2:
    // without the min the unsigned subtraction could wrap round to a huge count.
    rows += name + ":" + std::string(widest + 2 - std::min(widest, Columns(name)), ' ') +
            Totalled(passed, cases.size() - passed) + "\n";
  }
  const Totals t = Count(g);
  return failures + (failures.empty() ? "" : "\n") + rows + Totalled(t.passed, t.failed) + "\n";
}

std::string TapReport(std::string_view casesName, const std::vector<TestCase>& cases,
                      const Grading& g) {
  // The plan promises a test point for every pair, 1..12 for 3 programs and 4 cases. The loops
  // keep that promise by writing one even for a program that did not load, and `number` runs on
  // from program to program.
  std::string out = "TAP version 13\n1.." + std::to_string(g.programs.size() * cases.size()) + "\n";
  std::size_t number = 0;
  for (std::size_t p = 0; p < g.programs.size(); ++p) {
    const ProgramUnderTest& program = g.programs[p];
    for (std::size_t c = 0; c < cases.size(); ++c) {
      const CaseResult& r = g.results[p][c];
      out += r.passed ? "ok " : "not ok ";
      out += std::to_string(++number) + " - " +
             TapDescription(DisplayName(program.name) + " " + CaseName(casesName, cases[c])) + "\n";
      if (r.passed) continue;
      // The indented block from "---" to "..." is YAML that belongs to the test point just above
      // it.
      out += "  ---\n";
      if (r.error) {
        out += "  message: " + YamlQuoted(program.problem.message) + "\n";
      } else {
        out += "  expected: " + YamlQuoted(cases[c].Expected()) + "\n";
        out += "  got: " + YamlQuoted(r.got) + "\n";
      }
      out += "  ...\n";
    }
    const std::size_t passed = Passed(g.results[p]);
    out += "# " + TapDescription(DisplayName(program.name)) + ": " +
           Totalled(passed, cases.size() - passed) + "\n";
  }
  const Totals t = Count(g);
  return out + "# " + Totalled(t.passed, t.failed) + "\n";
}

std::string JunitReport(std::string_view casesName, const std::vector<TestCase>& cases,
                        const Grading& g, const ReportOptions& report) {
  std::string suites;
  std::size_t failures = 0, errors = 0;
  double total = 0;
  for (std::size_t p = 0; p < g.programs.size(); ++p) {
    const ProgramUnderTest& program = g.programs[p];
    const std::string name = XmlEscaped(DisplayName(program.name));
    // Collected apart because the opening tag of the suite, which comes first in the text, carries
    // counts and a time known only after the last case. `suites` waits for the root element in the
    // same way.
    std::string testcases;
    std::size_t suiteFailures = 0, suiteErrors = 0;
    double time = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
      const CaseResult& r = g.results[p][c];
      time += r.seconds;
      testcases += "    <testcase classname=\"" + name + "\" name=\"" +
                   XmlEscaped(CaseName(casesName, cases[c])) + "\" time=\"" + Seconds(r.seconds) +
                   "\"";
      if (r.passed) {
        testcases += "/>\n";
        continue;
      }
      const std::string message = XmlEscaped(Failure(cases[c], r, program));
      // The body, which CI services show when the case is opened, holds the whole feedback.
      const std::string body =
          r.error || report.brief
              ? message
              : XmlEscaped("\n" + Explained(program.name, cases[c], r, report.grade));
      // The element and the counter are chosen by the same flag, so the counts in the suite's tag
      // match the elements inside it.
      const char* element = r.error ? "error" : "failure";
      (r.error ? suiteErrors : suiteFailures) += 1;
      testcases += ">\n      <" + std::string(element) + " message=\"" + message + "\">" + body +
                   "</" + element + ">\n    </testcase>\n";
    }
    failures += suiteFailures;
    errors += suiteErrors;
    total += time;
    suites += "  <testsuite name=\"" + name + "\" tests=\"" + std::to_string(cases.size()) +
              "\" failures=\"" + std::to_string(suiteFailures) + "\" errors=\"" +
              std::to_string(suiteErrors) + "\" time=\"" + Seconds(time) + "\">\n" + testcases +
              "  </testsuite>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" +
         XmlEscaped("tur test " + DisplayName(casesName)) + "\" tests=\"" +
         std::to_string(g.programs.size() * cases.size()) + "\" failures=\"" +
         std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\" time=\"" +
         Seconds(total) + "\">\n" + suites + "</testsuites>\n";
}

}  // namespace orv::tur
