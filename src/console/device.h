// What the program needs of the machine it runs on: a keyboard, a speaker, a clock and a text page
// that somebody can see. The terminal, the web page and the tests each give one; BufferedDevice
// keeps the keyboard buffer and shows the page by one rule for all of them.
#pragma once

#include <array>
#include <cstdint>

#include "console/pc_keys.h"
#include "console/pointer.h"

namespace orv {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
// The text page as video memory holds it: 2000 cells of (character, attribute), then spare bytes.
constexpr int kTextPageBytes = 4096;

// What is shown: the page and the hardware cursor.
struct Screen {
  std::array<uint8_t, kTextPageBytes> page{};
  int cursorX = 1;  // absolute column and row, from 1
  int cursorY = 1;
  bool cursorVisible = true;

  uint8_t CharAt(int x, int y) const { return page[Offset(x, y)]; }
  uint8_t AttrAt(int x, int y) const { return page[Offset(x, y) + 1]; }
  static constexpr int Offset(int x, int y) { return 2 * (kScreenCols * (y - 1) + (x - 1)); }
};

// The video modes a display can report: colour text or monochrome text.
constexpr int kColorTextMode = 3;
constexpr int kMonoTextMode = 7;

class Device {
 public:
  virtual ~Device() = default;

  // The screen this device shows; the console calls it once, before anything is drawn.
  virtual void Attach(const Screen& screen) = 0;

  // Waits for the next key and takes it. The screen is brought up to date before waiting.
  virtual KeyEvent ReadKey() = 0;
  // True when a key is waiting; never waits and takes nothing. Called once per step of a run, so
  // it must be cheap on most calls.
  virtual bool KeyWaiting() = 0;
  // What a click or a wheel notch means to the reader that reads next (null: nothing). The mouse's
  // events that reach the front of the input meanwhile become its keys, or are dropped. A device
  // without a mouse needs nothing of it.
  virtual void SetPointerReader(const PointerReader* /*reader*/) {}
  // How many steps a run at full speed may take between two calls of KeyWaiting. The default, 1,
  // polls before every step, as a script that counts its polls expects. A device that looks at its
  // input and shows the screen only every so often anyway may return more: the run then takes
  // that many steps at a time and draws the screen before each poll, since a poll may show it.
  virtual long StepsPerPoll() { return 1; }

  virtual void Sound(int hz) = 0;
  virtual void NoSound() = 0;
  // Returns after `ms` milliseconds, the screen brought up to date first. The program is busy
  // meanwhile: as in the PC's keyboard buffer, at most 15 of the keys not read yet wait for it, the
  // keys typed meanwhile join them only as far as the 15 go, and the rest are lost with a short
  // beep (console/buffered_device.h).
  virtual void Delay(int ms) = 0;

  virtual int VideoMode() = 0;

  // Shows the screen as it stands now.
  virtual void Present() = 0;

  // Ends the process with `code` after giving the terminal back.
  [[noreturn]] virtual void Exit(int code) = 0;

  // Ctrl-Z where no reader takes the key: the terminal is given back and the program stops until
  // the shell's fg, as other full-screen programs do. False where nothing can stop the program
  // (the key then counts as any other the reader does not take).
  virtual bool Suspend() { return false; }
};

}  // namespace orv
