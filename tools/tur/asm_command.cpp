// tur asm: a text source into a program file.
#include <memory>
#include <ostream>

#include "files/store/program_file.h"
#include "tools/tur/assembler.h"
#include "tools/tur/command.h"
#include "tools/tur/input.h"
#include "tools/tur/program_source.h"
#include "tools/tur/tur_cli.h"

namespace orv::tur {
namespace {

// The file layer as it is, remembering why the last call that failed failed, so that a save that
// did not happen can say why.
class ErrorRecorder final : public FileSystem {
 public:
  explicit ErrorRecorder(FileSystem& fs) : fs_(fs) {}
  int lastError() const { return lastError_; }

  FileStatus OpenRead(const std::string& p, FileHandle& f) override {
    return Keep(fs_.OpenRead(p, f));
  }
  FileStatus OpenReadWrite(const std::string& p, FileHandle& f) override {
    return Keep(fs_.OpenReadWrite(p, f));
  }
  FileStatus CreateTemp(const std::string& p, FileHandle& f, std::string& t) override {
    return Keep(fs_.CreateTemp(p, f, t));
  }
  FileStatus ReadRecord(FileHandle f, Record& r) override { return Keep(fs_.ReadRecord(f, r)); }
  FileStatus WriteRecord(FileHandle f, const Record& r) override {
    return Keep(fs_.WriteRecord(f, r));
  }
  FileStatus AtEnd(FileHandle f, bool& e) override { return Keep(fs_.AtEnd(f, e)); }
  FileStatus ReadAll(FileHandle f, std::vector<uint8_t>& b, std::size_t limit) override {
    return Keep(fs_.ReadAll(f, b, limit));
  }
  FileStatus Rewind(FileHandle f) override { return Keep(fs_.Rewind(f)); }
  FileStatus WriteBytes(FileHandle f, std::span<const uint8_t> b) override {
    return Keep(fs_.WriteBytes(f, b));
  }
  FileStatus Truncate(FileHandle f, std::size_t n) override { return Keep(fs_.Truncate(f, n)); }
  FileStatus GetInfo(FileHandle f, FileInfo& i) override { return Keep(fs_.GetInfo(f, i)); }
  FileStatus SetMode(FileHandle f, unsigned m) override { return Keep(fs_.SetMode(f, m)); }
  FileStatus SetOwner(FileHandle f, unsigned o, unsigned g) override {
    return Keep(fs_.SetOwner(f, o, g));
  }
  FileStatus Sync(FileHandle f) override { return Keep(fs_.Sync(f)); }
  FileStatus Close(FileHandle f) override { return Keep(fs_.Close(f)); }
  FileStatus Rename(const std::string& a, const std::string& b) override {
    return Keep(fs_.Rename(a, b));
  }
  FileStatus Remove(const std::string& p) override { return Keep(fs_.Remove(p)); }
  FileStatus SyncDirectory(const std::string& p) override { return Keep(fs_.SyncDirectory(p)); }
  FileStatus FindFirst(const std::string& m, FindState& s, std::string& n) override {
    return Keep(fs_.FindFirst(m, s, n));
  }
  FileStatus FindNext(FindState& s, std::string& n) override { return Keep(fs_.FindNext(s, n)); }
  FileStatus ResolveLink(const std::string& p, std::string& r) override {
    return Keep(fs_.ResolveLink(p, r));
  }

 private:
  FileStatus Keep(FileStatus status) {
    if (!status.ok()) lastError_ = status.error();
    return status;
  }
  FileSystem& fs_;
  int lastError_ = 0;
};

// The output file beside the source: FILE.txt becomes FILE.tur, any other name gains ".tur";
// standard input goes to standard output.
std::string DefaultOutput(std::string_view source) {
  if (source == kStandardStream) return std::string(source);
  std::string name(source);
  if (name.ends_with(".txt")) name.resize(name.size() - 4);
  return name + ".tur";
}

int WriteRecords(const std::string& output, const std::vector<Instruction>& program,
                 Context& context, Reporter& report) {
  if (output == kStandardStream) {
    // Records are control codes: on a terminal they would only garble it.
    if (context.outIsTerminal) {
      return report.Fail(
          "standard output is a terminal: give -o FILE, or send the records to a file or a pipe",
          kExitUsage);
    }
    std::string bytes;
    for (const Instruction& ins : program) {
      const Record r = EncodeRecord(ins);
      bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    if (auto failed = WriteOutput(output, bytes, context)) return report.Fail(*failed, kExitUsage);
    return kExitOk;
  }
  auto table = std::make_unique<ProgramTable>();
  int16_t count = 0;
  for (const Instruction& ins : program) (*table)[++count] = ins;
  ErrorRecorder fs(context.fs);
  switch (WriteProgramFile(fs, output, *table, count)) {
    case SaveOutcome::kSaved: return kExitOk;
    case SaveOutcome::kNotCreated:
      return report.Fail(CannotWrite(output, Reason(fs.lastError())), kExitUsage);
    case SaveOutcome::kWriteFailed:
      return report.Fail(
          CannotWrite(output, Reason(fs.lastError()) + "; any file there is left as it was"),
          kExitUsage);
  }
  return kExitUsage;
}

int Asm(const Arguments& args, Context& context) {
  Reporter report(context.err);
  if (args.operands.empty()) return report.Usage("asm", "asm needs a source file");
  if (args.operands.size() > 1) return report.Usage("asm", "asm takes one source file");
  const std::string& source = args.operands[0];
  const std::string output = args.Value("-o").value_or(DefaultOutput(source));
  if (output.empty()) return report.Usage("asm", "-o needs a file name");
  if (output == source && source != kStandardStream) {
    return report.Fail(DisplayName(source) + ": the output would overwrite the source", kExitUsage);
  }

  Input input;
  if (auto failed = ReadInput(source, context, input)) return report.Fail(*failed, kExitUsage);
  if (input.truncated) return report.Fail(TooLarge(source), kExitUsage);
  if (LooksLikeRecords(input.bytes)) {
    return report.Fail(DisplayName(source) +
                           ": holds program records, not a text source; nothing to assemble "
                           "(tur list shows it as text)",
                       kExitUsage);
  }

  const AsmResult r = Assemble(input.bytes);
  if (!r.ok()) {
    LoadProblem problem;
    problem.failure = LoadFailure::kSourceErrors;
    problem.errors = r.errors;
    problem.stoppedAtLine = r.stoppedAtLine;
    return ReportProblem(source, problem, report, "nothing written");
  }
  for (const SourceNote& w : r.warnings) report.stream() << NoteLine(source, w, "warning") << '\n';
  return WriteRecords(output, r.program, context, report);
}

constexpr OptionSpec kOptions[] = {{"-o", true}};

}  // namespace

const Command kAsmCommand{
    "asm",
    "SOURCE [-o FILE]",
    "  Reads a program written as text and writes it as a program file: FILE.txt becomes\n"
    "  FILE.tur beside it, and a source from standard input goes to standard output. Errors\n"
    "  are reported as FILE:LINE:COLUMN; with any error nothing is written.\n"
    "    -o FILE             write the program file there (\"-o -\": standard output)\n",
    kOptions,
    Asm,
};

}  // namespace orv::tur
