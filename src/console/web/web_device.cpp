#include "console/web/web_device.h"

#include "console/edit_field.h"
#include "console/web/browser_keys.h"
#include "console/web/web_page.h"
#include "text/cp437.h"

namespace orv {

namespace {

// At most about 60 turns for the browser a second while the program computes, so keys come in
// soon; the page is drawn anew on every other one. Drawing costs the browser some milliseconds a
// time (style, layout and paint of the rows that changed), which a run at full speed would lose.
constexpr int64_t kTurnNs = 16'000'000;
constexpr int64_t kDrawNs = 30'000'000;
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

WebDevice::WebDevice() : BufferedDevice({kPollsPerClockRead, kTurnNs, kDrawNs}) {
  theDevice = this;
}

WebDevice::~WebDevice() {
  if (theDevice == this) theDevice = nullptr;
}

void WebDevice::Attach(const Screen& screen) { screen_ = &screen; }

void WebDevice::Paint() {
  if (!screen_) return;
  orv_web_present(screen_->page.data(), screen_->cursorX, screen_->cursorY,
                  screen_->cursorVisible ? 1 : 0);
}

void WebDevice::TakeInput(bool wait) {
  if (wait) {
    orv_web_wait_key();
  } else {
    orv_web_yield();
  }
}

void WebDevice::PassTime(int ms) { orv_web_sleep(ms); }

void WebDevice::ShortBeep() { orv_web_click(); }

int64_t WebDevice::NowNs() { return static_cast<int64_t>(orv_web_now() * 1e6); }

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

int WebDevice::VideoMode() { return kColorTextMode; }

void WebDevice::Present() {
  BufferedDevice::Present();
  LookIfDue();
}

void WebDevice::Exit(int code) {
  NoSound();
  Paint();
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

// Called by the page for a click (kind 1) or a wheel notch up (2) or down (3) on cell (x, y) of the
// screen, from 1; as Pointer counts them.
extern "C" EMSCRIPTEN_KEEPALIVE void orv_web_pointer(int kind, int x, int y) {
  if (!orv::theDevice || kind < 1 || kind > 3 || x < 1 || x > orv::kScreenCols || y < 1 ||
      y > orv::kScreenRows)
    return;
  orv::theDevice->Push(orv::PointerAt(static_cast<orv::Pointer>(kind), x, y));
}

// Whether the File Name prompt can type the code page 437 character `ch`: the page refuses an
// upload whose name it could not, by the field's own test.
extern "C" EMSCRIPTEN_KEEPALIVE int orv_web_field_takes(int ch) {
  return ch >= 0 && ch < 256 && orv::FieldTypes(static_cast<uint8_t>(ch)) ? 1 : 0;
}
