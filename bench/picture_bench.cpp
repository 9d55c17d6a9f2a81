// What a picture of a run costs, in one run: the time of a run drawn with a picture against the
// same run without one, and the memory the picture takes, for runs of very different lengths.
//
// The program is the decimal counter of the examples: on a tape of n zeros it counts to n nines and
// halts after about 1.18 * 10^(n+1) steps, so the tape's length chooses the run's. Each time is the
// best of a few rounds, the variants taking turns, so that a busy machine slows all of them alike.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "files/store/safe_save.h"
#include "tools/tur/attended_run.h"
#include "tools/tur/grading.h"
#include "tools/tur/picture.h"
#include "tools/tur/png_writer.h"
#include "tools/tur/tur_cli.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
const std::string kProgram = std::string(ORV_EXAMPLES_DIR) + "/decimal.tur";
// The argument that makes this program a child that measures one run's memory.
constexpr const char* kMeasureOne = "--measure-one";

struct Loaded {
  ProgramTable program{};
  int16_t count = 0;
};

tur::MachineRun StartState(int zeros) {
  tur::MachineRun s;
  for (int i = 0; i < zeros; ++i) s.tape[500 + i] = '0';
  return s;
}

uint64_t Plain(const Loaded& l, int zeros) {
  tur::MachineRun s = StartState(zeros);
  return tur::RunMachine(l.program, l.count, s).steps;
}

// The run with a step limit it never reaches: the loop that the picture's stretches run in.
uint64_t Limited(const Loaded& l, int zeros) {
  tur::MachineRun s = StartState(zeros);
  tur::RunOptions options;
  options.maxSteps = UINT64_MAX;
  return tur::RunMachine(l.program, l.count, s, options).steps;
}

// The run as `tur run --picture` makes it: sampled, drawn, encoded and written.
uint64_t Pictured(const Loaded& l, int zeros, int rows, const std::string& file) {
  tur::MachineRun s = StartState(zeros);
  tur::SpaceTime picture(rows);
  const tur::RunResult r = tur::RunLooked(l.program, l.count, s, {}, &picture, nullptr).result;
  const tur::Picture image = tur::DrawSpaceTime(picture);
  const std::vector<uint8_t> png =
      tur::EncodePng(image, tur::PicturePalette(), {{"Steps", std::to_string(r.steps)}});
  PosixFileSystem fs;
  if (png.empty() || SaveFile(fs, file, png) != SaveOutcome::kSaved) return 0;
  return r.steps;
}

// The command line `args`; the steps it printed ("HALT, N steps, ...").
uint64_t Command(const std::vector<std::string>& args) {
  PosixFileSystem fs;
  std::ostringstream out, err;
  if (tur::TurMain(args, out, err, fs) != 0) {
    std::cerr << err.str();
    return 0;
  }
  return std::stoull(out.str().substr(out.str().find(' ') + 1));
}

struct Variant {
  const char* name;
  std::function<uint64_t()> run;
  double best = 1e300;
};

// Times the variants, each the best of a few rounds; false when one of them ran another length.
bool Time(std::vector<Variant>& variants, uint64_t expected) {
  for (int round = 0; round < kRounds; ++round) {
    for (Variant& v : variants) {
      const auto start = Clock::now();
      const uint64_t steps = v.run();
      v.best = std::min(v.best, std::chrono::duration<double>(Clock::now() - start).count());
      if (steps != expected) {
        std::printf("%s ran %llu steps instead of %llu\n", v.name,
                    static_cast<unsigned long long>(steps),
                    static_cast<unsigned long long>(expected));
        return false;
      }
    }
  }
  return true;
}

// The peak resident size of a fresh process of this program that loads the program and makes one
// run, pictured with `rows` rows or (0) not: everything counts, libpng's and zlib's working memory
// included, and nothing that an earlier measurement left behind.
long PeakKilobytes(int zeros, int rows) {
  const std::string zerosArg = std::to_string(zeros), rowsArg = std::to_string(rows);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/proc/self/exe", "picture_bench", kMeasureOne, zerosArg.c_str(), rowsArg.c_str(),
            static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || status != 0) return -1;
  return usage.ru_maxrss;
}

std::unique_ptr<Loaded> Load() {
  auto l = std::make_unique<Loaded>();
  PosixFileSystem fs;
  CharSet alphabet;
  if (ReadProgramFile(fs, kProgram, LoadMode::kLoad, 0, l->program, alphabet, l->count) !=
      LoadOutcome::kLoaded) {
    std::cerr << "cannot load " << kProgram << "\n";
    return nullptr;
  }
  return l;
}

std::string TempFile() {
  return (std::filesystem::temp_directory_path() /
          ("picture-bench-" + std::to_string(::getpid()) + ".png"))
      .string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<Loaded> l = Load();
  if (!l) return 2;
  if (argc == 4 && std::string_view(argv[1]) == kMeasureOne) {
    const int zeros = std::atoi(argv[2]), rows = std::atoi(argv[3]);
    const std::string file = TempFile();
    if (rows == 0) Plain(*l, zeros);
    if (rows > 0) Pictured(*l, zeros, rows, file);
    std::filesystem::remove(file);
    return 0;
  }
  const std::string file = TempFile();

  std::printf("Time: decimal.tur, best of %d rounds, pictures of %d rows\n\n", kRounds,
              tur::kDefaultPictureRows);
  std::printf("%-10s %14s %12s %12s %12s %12s %8s\n", "tape", "steps", "run", "step limit",
              "with picture", "per step", "ratio");
  bool ok = true;
  for (const int zeros : {1, 3, 5, 7, 8}) {
    const uint64_t steps = Plain(*l, zeros);
    std::vector<Variant> variants = {
        {"run", [&] { return Plain(*l, zeros); }},
        {"step limit", [&] { return Limited(*l, zeros); }},
        {"with picture", [&] { return Pictured(*l, zeros, tur::kDefaultPictureRows, file); }},
    };
    ok = Time(variants, steps) && ok;
    const double extra = (variants[2].best - variants[0].best) / static_cast<double>(steps);
    std::printf("%-10s %14llu %9.3f ms %9.3f ms %9.3f ms %9.2f ns %8.2f\n",
                (std::string(static_cast<std::size_t>(zeros), '0')).c_str(),
                static_cast<unsigned long long>(steps), variants[0].best * 1e3,
                variants[1].best * 1e3, variants[2].best * 1e3, extra * 1e9,
                variants[2].best / variants[0].best);
  }

  // The whole command, loading and printing included, on the longest run.
  const std::vector<std::string> command = {"run", kProgram, "--tape", "00000000"};
  std::vector<std::string> pictured = command;
  pictured.insert(pictured.end(), {"--picture", file});
  std::vector<Variant> commands = {{"tur run", [&] { return Command(command); }},
                                   {"tur run --picture", [&] { return Command(pictured); }}};
  ok = Time(commands, Plain(*l, 8)) && ok;
  std::printf("\n%-20s %10.3f ms\n%-20s %10.3f ms   ratio %.2f\n", commands[0].name,
              commands[0].best * 1e3, commands[1].name, commands[1].best * 1e3,
              commands[1].best / commands[0].best);

  std::printf(
      "\nMemory: the peak resident size of a pictured run beyond that of the same run without a"
      "\npicture, each in a process of its own\n\n");
  std::printf("%-10s %14s %8s %12s %12s\n", "tape", "steps", "rows", "extra", "per row");
  for (const auto& [zeros, rows] : {std::pair{3, 2000}, std::pair{5, 2000}, std::pair{7, 2000},
                                    std::pair{5, 500}, std::pair{5, 8000}, std::pair{7, 8000}}) {
    const uint64_t steps = Plain(*l, zeros);
    const long plain = PeakKilobytes(zeros, 0);
    const long pictured = PeakKilobytes(zeros, rows);
    const double extra = static_cast<double>(pictured - plain) * 1024;
    std::printf("%-10s %14llu %8d %9.2f MB %10.0f B\n",
                (std::string(static_cast<std::size_t>(zeros), '0')).c_str(),
                static_cast<unsigned long long>(steps), rows, extra / 1e6, extra / rows);
  }
  std::filesystem::remove(file);
  return ok ? 0 : 1;
}
