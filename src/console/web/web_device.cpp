#include "console/web/web_device.h"

#include <emscripten.h>

#include "console/web/browser_keys.h"
#include "text/cp437.h"

// What the page gives the program (web_device.js). The functions that wait unwind the program's
// stack (Asyncify) and give the browser its turn until their event comes.
extern "C" {
// Shows the 80 x 25 cells at `page` (character, attribute) and the cursor.
void orv_web_present(const uint8_t* page, int cursorX, int cursorY, int cursorVisible);
// Waits until the page has pushed a key.
void orv_web_wait_key();
// Gives the browser one turn: it paints and hands over the keys typed meanwhile.
void orv_web_yield();
void orv_web_sleep(int ms);
void orv_web_sound(int hz);
void orv_web_no_sound();
// The short beep of a full keyboard buffer, beside the speaker's tone.
void orv_web_click();
// The program has ended: the page says so and never wakes it again.
void orv_web_exit(int code);
}

namespace orv {

namespace {

// At most about 60 turns for the browser a second while the program computes, so keys come in
// soon; the page is drawn anew on every other one. Drawing costs the browser some milliseconds a
// time (style, layout and paint of the rows that changed), which a run at full speed would lose.
constexpr double kFrameMs = 16;
constexpr double kDrawMs = 30;
// A run at full speed takes this many steps between two polls, about a millisecond of the
// machine's work in WebAssembly, and polls that follow each other without a wait read the clock
// only once in this many: a clock read leaves the WebAssembly code for the browser's and costs as
// much as a few steps of the machine. So a batched run looks at the clock every few milliseconds,
// and a run that must go step by step (a tape that holds control bytes) about every tenth step.
// Any wait puts the next poll back on the clock.
constexpr long kStepsPerPoll = 1L << 14;
constexpr int kPollsPerClockRead = 8;

WebDevice* theDevice = nullptr;

}  // namespace

WebDevice::WebDevice() { theDevice = this; }

WebDevice::~WebDevice() {
  if (theDevice == this) theDevice = nullptr;
}

void WebDevice::Attach(const Screen& screen) { screen_ = &screen; }

void WebDevice::Draw() {
  lastDraw_ = emscripten_get_now();
  if (!screen_) return;
  orv_web_present(screen_->page.data(), screen_->cursorX, screen_->cursorY,
                  screen_->cursorVisible ? 1 : 0);
}

// The next frame is due a frame's time after the program got control back, not after it gave it
// away: the browser's turn (painting the page, some milliseconds) does not eat into the program's.
void WebDevice::Yield(double now) {
  if (now - lastDraw_ >= kDrawMs) Draw();
  orv_web_yield();
  lastYield_ = emscripten_get_now();
}

void WebDevice::YieldIfDue(double now) {
  if (now - lastYield_ >= kFrameMs) Yield(now);
}

KeyEvent WebDevice::ReadKey() {
  pollsUntilClock_ = 0;
  while (keys_.Empty()) {
    Draw();
    orv_web_wait_key();
    lastYield_ = emscripten_get_now();
  }
  return keys_.Pop();
}

bool WebDevice::KeyWaiting() {
  if (!keys_.Empty()) return true;
  if (--pollsUntilClock_ > 0) return false;
  pollsUntilClock_ = kPollsPerClockRead;
  YieldIfDue(emscripten_get_now());
  return !keys_.Empty();
}

long WebDevice::StepsPerPoll() { return kStepsPerPoll; }

// One tone at a time, as the PC's speaker.
void WebDevice::Sound(int hz) {
  orv_web_sound(hz);
  soundOn_ = true;
}

void WebDevice::NoSound() {
  if (soundOn_) orv_web_no_sound();
  soundOn_ = false;
}

void WebDevice::Delay(int ms) {
  pollsUntilClock_ = 0;
  if (ms <= 0) {
    YieldIfDue(emscripten_get_now());
    return;
  }
  // The program is busy for a while: as on the PC, 15 of the keys not read yet wait for it and
  // any more are lost, with a short beep of their own.
  if (keys_.KeepBuffered()) orv_web_click();
  Draw();
  // Keys typed meanwhile join the buffer, within its 15 keys.
  orv_web_sleep(ms);
  if (keys_.KeepBuffered()) orv_web_click();
  lastYield_ = emscripten_get_now();
}

int WebDevice::VideoMode() { return kColorTextMode; }

void WebDevice::Present() {
  const double now = emscripten_get_now();
  Draw();
  if (now - lastYield_ >= kFrameMs) Yield(now);
}

void WebDevice::Exit(int code) {
  NoSound();
  Draw();
  for (;;) orv_web_exit(code);
}

}  // namespace orv

// Where the page puts a keydown's names for orv_web_key: KeyboardEvent.key and KeyboardEvent.code,
// each as UTF-8 ending in NUL. A buffer of its own rather than the stack: the program's frames are
// on the stack while it waits, and a key comes in while it waits.
namespace {
constexpr std::size_t kKeyNameBytes = 32;
char keyNames[2][kKeyNameBytes];
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* orv_web_key_names() { return &keyNames[0][0]; }

// Called by the page for every keydown, with the names in keyNames and the modifiers held
// (browser_mod bits). Returns 1 when the key went to the program, so the page keeps the browser
// from acting on it too, and 0 for a key the browser keeps.
extern "C" EMSCRIPTEN_KEEPALIVE int orv_web_key(int modifiers) {
  if (!orv::theDevice) return 0;
  keyNames[0][kKeyNameBytes - 1] = keyNames[1][kKeyNameBytes - 1] = '\0';
  const auto k = orv::KeyFromBrowser(keyNames[0], keyNames[1], static_cast<unsigned>(modifiers));
  if (!k) return 0;
  orv::theDevice->Push(*k);
  return 1;
}

// The glyph table, for the page to draw the bytes with: 256 Unicode code points by byte.
extern "C" EMSCRIPTEN_KEEPALIVE const char32_t* orv_web_glyphs() { return orv::kCp437Glyph.data(); }
