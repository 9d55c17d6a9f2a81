// The exercise library of the source tree, as the tests of its exercises read it: the folder, and
// the names of its exercises (each a .cases file), in order.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace orv::tur {

inline const std::filesystem::path kLibrary = ORV_EXERCISES_DIR;

inline std::vector<std::string> ExerciseNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(kLibrary)) {
    if (e.path().extension() == ".cases") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orv::tur
