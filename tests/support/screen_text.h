// Reading the screen back in tests: rows and cells as UTF-8, attributes as bytes.
#pragma once

#include <memory>
#include <string>

#include "console/scripted_device.h"
#include "machine/machine_state.h"

namespace orv::test {

// Columns x .. x + n - 1 of row y, as the user sees them.
std::string CellsText(const Screen& s, int x, int y, int n);
// The whole row y, 80 columns.
std::string RowText(const Screen& s, int y);
// Every attribute of columns x .. x + n - 1 of row y equals `attr`.
bool AttrsAre(const Screen& s, int x, int y, int n, uint8_t attr);

// A fresh machine on a scripted device, as every test wants it.
struct Rig {
  ScriptedDevice dev;
  MachineState m{dev};
  const Screen& screen() const { return m.con.screen(); }
  std::string Row(int y) const { return RowText(screen(), y); }
  std::string Cells(int x, int y, int n) const { return CellsText(screen(), x, y, n); }
};

// On the heap: a machine state holds the whole program table and two screen images.
inline std::unique_ptr<Rig> MakeRig() { return std::make_unique<Rig>(); }

}  // namespace orv::test
