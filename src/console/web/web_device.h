// The browser, through the page that holds the program (WebAssembly): shows the text page as 25
// rows of cells in the page, takes the browser's keys as PC keys, plays the speaker's tone with Web
// Audio, and gives control back to the browser whenever the program waits, and at most about 60
// times a second while it computes, so the page paints and the keys come in.
#pragma once

#include <cstdint>

#include "console/buffered_device.h"

namespace orv {

// One per page: the browser's key events reach it through a function of its own that the page
// calls, so a second device would take the keys of the first.
class WebDevice final : public BufferedDevice {
 public:
  WebDevice();
  WebDevice(const WebDevice&) = delete;
  WebDevice& operator=(const WebDevice&) = delete;
  ~WebDevice() override;

  void Attach(const Screen& screen) override;
  long StepsPerPoll() override;
  void Sound(int hz) override;
  void NoSound() override;
  int VideoMode() override;
  // The page's cells are shown once the browser gets its turn: one is given if a turn is due.
  void Present() override;
  // Tells the page that the program has ended, which then offers to start it again; the program
  // stays where it is, never to go on.
  [[noreturn]] void Exit(int code) override;

  // A key from the page, which hands keys over only during the browser's turns.
  void Push(KeyEvent k) { Typed(k); }

 private:
  // Waiting: until the page has pushed a key. Otherwise the browser gets one turn, in which the
  // keys typed meanwhile come in.
  void TakeInput(bool wait) override;
  // The page's cells brought up to date; they show once the browser gets its turn.
  void Paint() override;
  void PassTime(int ms) override;
  void ShortBeep() override;
  int64_t NowNs() override;

  const Screen* screen_ = nullptr;
  bool soundOn_ = false;
};

}  // namespace orv
