// What the tests of the file commands share: a machine on a device that remembers every screen it
// waited on, a temporary directory as the path, and the real file layer behind one that can fail.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/scripted_device.h"
#include "files/file_menu.h"
#include "files/store/posix_file_system.h"
#include "machine/machine_state.h"
#include "shell/startup.h"
#include "support/faulty_file_system.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace orv::test {

// Keeps the screen as it stood at every key read, so a test can look at a box that is gone again
// by the time the command returns.
class WatchingDevice : public ScriptedDevice {
 public:
  KeyEvent ReadKey() override {
    if (screen() != nullptr) waits.push_back(*screen());
    return ScriptedDevice::ReadKey();
  }
  // Whether row `y` showed `text` (UTF-8) at any wait.
  bool Showed(int y, const std::string& text) const {
    for (const Screen& s : waits)
      if (RowText(s, y).find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<Screen> waits;
};

struct FileRig {
  FileRig() {
    Startup(m);
    m.pathName = dir / "";
  }
  WatchingDevice dev;
  MachineState m{dev};
  TempDir dir;
  PosixFileSystem posix;
  FaultyFileSystem fs{posix};

  // Replaces what a name field holds: Home, Ctrl+Q y to empty it, the name, Enter.
  WatchingDevice& Name(const std::string& name) {
    dev.Ext(scan::kHome).Key(key::Ctrl('Q')).Type("y").Type(name).Key(key::kEnter);
    return dev;
  }
  // One opening of the pull-down as the menu bar runs it, with the screen saved first.
  void Menu() {
    SaveScreen(m.screenPtr, m.menuSave);
    FileMenu(m, fs);
  }
  void SetProgram(const std::vector<Instruction>& program) {
    for (std::size_t i = 0; i < program.size(); ++i) m.program[i + 1] = program[i];
    m.count = static_cast<int16_t>(program.size());
  }
  std::string Row(int y) const { return RowText(m.con.screen(), y); }
  // Columns x .. x + n - 1 of row y of the image the menu bar will put back.
  std::string MenuSaveCells(int x, int y, int n) const {
    Screen s;
    std::copy(m.menuSave.begin(), m.menuSave.end(), s.page.begin());
    return CellsText(s, x, y, n);
  }
};

inline std::unique_ptr<FileRig> MakeFileRig() { return std::make_unique<FileRig>(); }

// n copies of one record, as the bytes of a program file.
inline std::vector<uint8_t> Records(int n, Record each = {OpRight, 0, 0, 0}) {
  // Filled in place: GCC 12 in a Release build takes a vector grown by insert() for an overflow.
  std::vector<uint8_t> bytes(kRecordBytes * static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = each[i % kRecordBytes];
  return bytes;
}

inline bool SameInstruction(const Instruction& a, const Instruction& b) {
  return a.op == b.op && a.symbol == b.symbol && a.target == b.target;
}

}  // namespace orv::test
