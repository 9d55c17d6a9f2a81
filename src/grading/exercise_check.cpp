/*
 * Grades a program against the text of a cases file and returns the outcome as JSON put together
 * by hand. CheckExercise runs the cases one by one, in the file's order, only if reading them left
 * no error. Texts from outside go through JsonString, so that a quote or line break in them cannot
 * break the result.
 */
#include "grading/exercise_check.h"

#include <cstdio>
#include <vector>

#include "grading/case_run.h"
#include "grading/cases.h"
#include "grading/words.h"

namespace orv::grading {
namespace {

// A JSON string: quotes, backslashes and control characters escaped; the rest is UTF-8 as it is.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte from 0x80 up would be negative and count as below 0x20;
    // the cast prevents that.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += JsonString(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string CheckExercise(const ProgramTable& program, int16_t count, std::string_view text) {
  const CasesFile file = ReadCases(text);
  std::vector<std::string> errors;
  for (const source::SourceNote& e : file.errors) {
    errors.push_back(std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message);
  }
  // Without this an empty file would report 0 failed, as if all had gone well.
  if (errors.empty() && file.cases.empty()) errors.push_back("the cases file holds no cases");
  std::size_t passed = 0;
  std::string cases;
  if (errors.empty()) {
    for (const TestCase& c : file.cases) {
      const CaseResult r = RunCase(program, count, c);
      passed += r.passed;
      if (!cases.empty()) cases += ',';
      cases +=
          "{\"label\":" + JsonString(c.Label()) + ",\"passed\":" + (r.passed ? "true" : "false");
      if (!r.passed) {
        cases += ",\"summary\":" + JsonString(ExpectedGot(c.Expected(), r.got)) +
                 ",\"lines\":" + JsonList(Explanation(c, r));
      }
      cases += '}';
    }
  }
  // Good lines still give cases beside the errors, but none has run then, so none may count as
  // failed.
  const std::size_t failed = errors.empty() ? file.cases.size() - passed : 0;
  return "{\"errors\":" + JsonList(errors) + ",\"passed\":" + std::to_string(passed) +
         ",\"failed\":" + std::to_string(failed) + ",\"cases\":[" + cases + "]}";
}

}  // namespace orv::grading
