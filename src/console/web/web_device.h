// The browser, through the page that holds the program (WebAssembly): shows the text page as 25
// rows of cells in the page, takes the browser's keys as PC keys, plays the speaker's tone with Web
// Audio, and gives control back to the browser whenever the program waits, and at most about 60
// times a second while it computes, so the page paints and the keys come in.
#pragma once

#include <cstdint>

#include "console/device.h"
#include "console/key_queue.h"

namespace orv {

// One per page: the browser's key events reach it through a function of its own that the page
// calls, so a second device would take the keys of the first.
class WebDevice final : public Device {
 public:
  WebDevice();
  WebDevice(const WebDevice&) = delete;
  WebDevice& operator=(const WebDevice&) = delete;
  ~WebDevice() override;

  void Attach(const Screen& screen) override;
  KeyEvent ReadKey() override;
  bool KeyWaiting() override;
  long StepsPerPoll() override;
  void Sound(int hz) override;
  void NoSound() override;
  void Delay(int ms) override;
  int VideoMode() override;
  void Present() override;
  // Tells the page that the program has ended, which then offers to start it again; the program
  // stays where it is, never to go on.
  [[noreturn]] void Exit(int code) override;

  // A key from the page.
  void Push(KeyEvent k) { keys_.Push(k); }

 private:
  // The page's cells brought up to date; they show once the browser gets control.
  void Draw();
  // Gives the browser its turn if a frame is due since the last one.
  void YieldIfDue(double now);
  void Yield(double now);

  const Screen* screen_ = nullptr;
  // The keyboard buffer: keys typed while the program computes or waits, in order.
  KeyQueue keys_;
  int pollsUntilClock_ = 0;  // the next poll reads the clock when this runs out
  double lastYield_ = 0;     // ms, when the browser last had its turn
  double lastDraw_ = 0;      // ms, when the page's cells were last brought up to date
  bool soundOn_ = false;
};

}  // namespace orv
