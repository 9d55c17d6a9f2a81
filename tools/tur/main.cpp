// tur: the simulator's programs on the command line.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "files/store/posix_file_system.h"
#include "tools/tur/tur_cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    orv::PosixFileSystem fs;
    return orv::tur::TurMain(args, std::cout, std::cerr, fs);
  } catch (const std::exception& e) {
    std::cerr << "tur: " << e.what() << '\n';
    return orv::tur::kExitUsage;
  }
}
