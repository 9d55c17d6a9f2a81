// Each exercise's cases against the mistakes students make: variants of its model solution, each a
// small edit of the model, must every one fail at least one case. Some are made from the model by
// rule (an instruction left out, a halt in the place of an instruction, the head one cell off when
// it halts); the rest are the exercise's own, written below, and its shipped wrong solution. A
// variant that passes every case shows a mistake the cases let through: the fix is a case that
// catches it, in the exercise's .cases file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "grading/case_run.h"
#include "grading/cases.h"
#include "source/assembler.h"
#include "tests/tools/exercise_library.h"
#include "tests/tools/tur_session.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;
using grading::CaseResult;
using grading::TestCase;

// Why a variant can pass the cases and still be a mistake the cases cannot see.
// The answer's letter stands wherever the run ends, so no case can say where the head must be.
constexpr const char* kLetterAnywhere =
    "the letter's cell is not fixed: no case can place the head";
// The busy beaver's cases see the tape, not the form of the machine (each state an if, a write
// and a move for either symbol), which is the student's to keep.
constexpr const char* kMachineForm = "six 1s all the same: the cases see the tape, not the form";

using Program = std::vector<Instruction>;  // instruction 1 first

Program Assembled(const std::string& source) {
  const source::AsmResult r = source::Assemble(source);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.errors[0].message);
  return r.program;
}

// Renumbers the jumps of `p` for an instruction taken out at `at` (shift -1) or put in before it
// (shift +1): a jump to the instruction taken out goes to the one after it, and a jump to the
// one put in front of goes to the one put in.
void Renumber(Program& p, int at, int shift) {
  for (Instruction& ins : p) {
    if (ins.op <= OpIf && ins.target > at) ins.target = static_cast<int16_t>(ins.target + shift);
  }
}

Program Without(Program p, int at) {
  p.erase(p.begin() + (at - 1));
  Renumber(p, at, -1);
  return p;
}

Program WithBefore(Program p, int at, Instruction ins) {
  Renumber(p, at, +1);
  p.insert(p.begin() + (at - 1), ins);
  return p;
}

std::string_view KindName(const Instruction& ins) {
  switch (ins.op) {
    case OpGoto: return "goto";
    case OpIf: return "if";
    case OpRight: return "right";
    case OpLeft: return "left";
    case OpHalt: return "halt";
    default: return "write";
  }
}

struct Variant {
  std::string what;
  Program program;
};

// The variants made by rule, each named by what it does to the model.
std::vector<Variant> RuleVariants(const Program& model) {
  std::vector<Variant> variants;
  const int count = static_cast<int>(model.size());
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    // A goto to the instruction after it does nothing: without it, the program is the same.
    const bool idle = model[i - 1].op == OpGoto && model[i - 1].target == i + 1;
    if (!idle) {
      variants.push_back(
          {"instruction " + n + " (" + std::string(KindName(model[i - 1])) + ") left out",
           Without(model, i)});
    }
    if (model[i - 1].op != OpHalt) {
      Program halted = model;
      halted[i - 1] = Instruction{OpHalt, 0, 0};
      variants.push_back({"halts at instruction " + n + " instead", halted});
    }
  }
  for (const auto& [what, op] : {std::pair{"a left before every halt", OpLeft},
                                 std::pair{"a right before every halt", OpRight}}) {
    Program moved = model;
    for (int i = count; i >= 1; --i) {
      if (model[i - 1].op == OpHalt) moved = WithBefore(moved, i, Instruction{op, 0, 0});
    }
    variants.push_back({what, moved});
  }
  return variants;
}

// Whether `p` fails one of the cases, each run no further than `limits` says.
bool FailsACase(const Program& p, const std::vector<TestCase>& cases,
                const std::vector<uint64_t>& limits) {
  auto table = std::make_unique<ProgramTable>();
  for (std::size_t i = 0; i < p.size(); ++i) (*table)[i + 1] = p[i];
  for (std::size_t k = 0; k < cases.size(); ++k) {
    TestCase c = cases[k];
    if (!c.limit) c.limit = limits[k];
    if (!grading::RunCase(*table, static_cast<int16_t>(p.size()), c).passed) return true;
  }
  return false;
}

// A mistake of the exercise's own, made in the model's text: each piece of it replaced once.
struct Mistake {
  const char* what;
  std::vector<std::pair<const char*, const char*>> edits;
};

struct Audit {
  std::vector<Mistake> mistakes = {};
  // The variants made by rule that pass every case, each with why that is no fault of the cases.
  std::map<std::string, const char*> unseen = {};
};

// The exercises that have mistakes of their own or variants the cases cannot see; every other
// exercise's cases catch all its variants.
const std::map<std::string, Audit>& Audits() {
  static const std::map<std::string, Audit> audits = {
      {"02-to-the-end",
       {.mistakes = {{"one cell short: two steps back from the blank",
                      {{"back:   left", "back:   left\n        left"}}}}}},
      {"04-unary-successor",
       {.mistakes = {{"one cell short: the 1 goes over the last one",
                      {{"add:    write 1", "add:    left\n        write 1"}}}}}},
      {"06-unary-addition",
       {.mistakes = {{"the extra 1 taken from just after the +, leaving a gap",
                      {{"if 1 end\n", ""},
                       {"left                # ...so the last one goes\n", ""}}}}}},
      {"11-shift-right",
       {.mistakes =
            {{"the first cell never blanked: marked to find the way back, and the mark left",
              {{"takeA:  write ' '", "takeA:  write x"},
               {"takeB:  write ' '", "takeB:  write x"},
               {"if ' ' done", "if x done"}}}}}},
      {"17-palindrome",
       {.unseen = {{"instruction 3 (goto) left out",
                    "with nothing left, the walk to the end and back comes back to the same "
                    "blank and answers Y there"},
                   {"a left before every halt", kLetterAnywhere},
                   {"a right before every halt", kLetterAnywhere}}}},
      {"18-a-n-b-n",
       {.unseen = {{"a left before every halt", kLetterAnywhere},
                   {"a right before every halt", kLetterAnywhere}}}},
      {"19-sort",
       {.unseen = {{"instruction 13 (right) left out",
                    "the 0 just written is passed over by the loop over the 0s"}}}},
      {"21-count-ones",
       {.unseen = {{"instruction 24 (if) left out",
                    "the walk back to the input starts just after the digit it wrote, with only "
                    "the carry's 0s after it"}}}},
      {"22-unary-multiplication",
       {.unseen = {{"instruction 16 (if) left out",
                    "the copy always starts just after the last y, never on one"},
                   {"a left before every halt", "the head may be anywhere"},
                   {"a right before every halt", "the head may be anywhere"}}}},
      {"24-most-ones",
       {.unseen = {{"instruction 3 (right) left out", kMachineForm},
                   {"instruction 5 (write) left out", kMachineForm},
                   {"instruction 12 (write) left out", kMachineForm},
                   {"instruction 19 (write) left out", kMachineForm},
                   {"halts at instruction 19 instead", kMachineForm},
                   {"instruction 20 (right) left out", kMachineForm},
                   {"halts at instruction 20 instead", kMachineForm},
                   {"a left before every halt", "the head may be anywhere"},
                   {"a right before every halt", "the head may be anywhere"}}}},
  };
  return audits;
}

std::string Edited(std::string text, const Mistake& m) {
  for (const auto& [from, to] : m.edits) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << m.what << ": no " << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << m.what << ": " << from << " twice";
    if (at != std::string::npos) text.replace(at, std::string_view(from).size(), to);
  }
  return text;
}

class ExerciseVariants : public ::testing::TestWithParam<std::string> {};

TEST_P(ExerciseVariants, EveryVariantOfTheModelFailsACase) {
  const std::string name = GetParam();
  const grading::CasesFile file = grading::ReadCases(ReadFile(kLibrary / (name + ".cases")));
  ASSERT_TRUE(file.errors.empty());
  const Program model = Assembled(ReadFile(kLibrary / "solutions" / (name + ".txt")));
  // A variant runs each case no longer than a hundred times the model does, so that one caught in
  // a long walk that never repeats exactly fails at once.
  std::vector<uint64_t> limits;
  auto table = std::make_unique<ProgramTable>();
  for (std::size_t i = 0; i < model.size(); ++i) (*table)[i + 1] = model[i];
  for (const TestCase& c : file.cases) {
    const CaseResult r = grading::RunCase(*table, static_cast<int16_t>(model.size()), c);
    ASSERT_TRUE(r.passed) << "the model fails " << c.Label();
    limits.push_back(c.limit.value_or(100 * r.steps + 10'000));
  }
  const auto audit = Audits().find(name);
  const Audit none;
  const Audit& own = audit == Audits().end() ? none : audit->second;
  std::set<std::string> unseen;
  for (const Variant& v : RuleVariants(model)) {
    const bool fails = FailsACase(v.program, file.cases, limits);
    if (!fails) unseen.insert(v.what);
    if (own.unseen.contains(v.what)) {
      EXPECT_FALSE(fails) << name << ": " << v.what << " fails a case now: take it off the list";
    } else {
      EXPECT_TRUE(fails) << name << ": passes every case: " << v.what;
    }
  }
  for (const auto& [what, why] : own.unseen) {
    EXPECT_TRUE(unseen.contains(what) || !why) << name << ": no such variant: " << what;
  }
  const std::string source = ReadFile(kLibrary / "solutions" / (name + ".txt"));
  for (const Mistake& m : own.mistakes) {
    EXPECT_TRUE(FailsACase(Assembled(Edited(source, m)), file.cases, limits))
        << name << ": passes every case: " << m.what;
  }
  EXPECT_TRUE(FailsACase(Assembled(ReadFile(kLibrary / "solutions" / (name + ".wrong.txt"))),
                         file.cases, limits))
      << name << ": the shipped wrong solution passes every case";
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string n;
  for (char c : info.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return "e" + n;
}

INSTANTIATE_TEST_SUITE_P(Library, ExerciseVariants, ::testing::ValuesIn(ExerciseNames()), TestName);

}  // namespace
}  // namespace orv::tur
