// The real terminal, through ncursesw: shows the text page with the PC's glyphs and colours, turns
// the terminal's keys into PC key codes, rings the bell for the speaker, and gives the terminal
// back as it found it on every way out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/buffered_device.h"
#include "console/terminal/terminal_colors.h"

namespace orv {

struct TerminalOptions {
  int inFd = 0;  // the terminal to read keys from and to draw on
  int outFd = 1;
  std::string term;  // the terminal type; empty: $TERM
  // The program's own terminal also takes over the process's ways out (fatal signals, an
  // uncaught exception, exit) to give the terminal back. Tests that open a terminal on a
  // pseudo-terminal leave the process alone.
  bool guardProcess = true;
  // Reads the mouse (orvelta --mouse). A terminal that reports the mouse no longer selects text
  // with it, so it is asked for only on request.
  bool mouse = false;
};

// Only one TerminalDevice can be open at a time: curses has one current screen per process.
class TerminalDevice final : public BufferedDevice {
 public:
  // Takes over the terminal on standard input and output; null and a one-line reason when that is
  // not possible (for instance an unknown TERM).
  static std::unique_ptr<TerminalDevice> Open(std::string& error);
  static std::unique_ptr<TerminalDevice> Open(const TerminalOptions& options, std::string& error);

  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  // Gives the terminal back.
  ~TerminalDevice() override;

  void Attach(const Screen& screen) override;
  long StepsPerPoll() override;
  void Sound(int hz) override;
  void NoSound() override;
  int VideoMode() override;
  [[noreturn]] void Exit(int code) override;
  bool Suspend() override;

  ColorMode colorMode() const;
  // Gives the terminal back now: cursor shown, keypad and alternate screen left, the modes it had
  // before. Nothing else may be done with the device afterwards. Safe to call twice.
  void Restore();

  struct Impl;

 private:
  explicit TerminalDevice(std::unique_ptr<Impl> impl);

  void TakeInput(bool wait) override;
  void Paint() override;
  void PassTime(int ms) override;
  void ShortBeep() override;
  int64_t NowNs() override;

  std::unique_ptr<Impl> impl_;
};

}  // namespace orv
