// A terminal emulator on the master side of a pseudo-terminal, read back through libvterm, with
// the terminal device open on the slave side: what the device draws can be read cell by cell, and
// keys are typed as the bytes a terminal sends. No real terminal is needed.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "console/terminal/terminal_device.h"
#include "text/cp437.h"

namespace orv::test {

class PtyTerminal {
 public:
  explicit PtyTerminal(const char* term, int cols = 80, int rows = 25)
      : PtyTerminal(Options(term), cols, rows) {}

  // The device opened with `options` (its mouse, say); the terminal it reads and draws on and the
  // process's ways out stay the emulator's.
  explicit PtyTerminal(TerminalOptions options, int cols = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    tcgetattr(slave_, &before_);
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks kCallbacks = [] {
      VTermScreenCallbacks cb{};
      cb.settermprop = &PtyTerminal::OnTermProp;
      cb.bell = &PtyTerminal::OnBell;
      return cb;
    }();
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    reader_ = std::thread([this] { ReadMaster(); });
    options.inFd = slave_;
    options.outFd = slave_;
    options.guardProcess = false;
    device_ = TerminalDevice::Open(options, error_);
  }

  ~PtyTerminal() {
    device_.reset();
    stop_ = true;
    close(slave_);
    reader_.join();
    close(master_);
    vterm_free(vt_);
  }

  TerminalDevice* device() { return device_.get(); }
  const std::string& error() const { return error_; }
  const termios& modesBefore() const { return before_; }
  int slave() const { return slave_; }

  // Waits until everything the device wrote so far has reached the emulator; returns how many
  // bytes that was. A marker written behind the device's output tells when that is.
  std::size_t Sync() {
    const std::string marker = "\x1b]777;sync-" + std::to_string(++syncs_) + "\x07";
    if (write(slave_, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size()))
      return 0;
    std::unique_lock lock(mutex_);
    std::size_t at = std::string::npos;
    arrived_.wait_for(lock, std::chrono::seconds(5),
                      [&] { return (at = raw_.find(marker)) != std::string::npos; });
    if (at == std::string::npos) return 0;
    vterm_input_write(vt_, raw_.data(), at);
    raw_.erase(0, at + marker.size());
    return at;
  }

  void Type(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ADD_FAILURE() << "could not type";
    }
  }

  // The window changes size: the kernel learns it, and the signal that a controlling terminal
  // would send goes to this process by hand.
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    Sync();
    vterm_set_size(vt_, rows, cols);
    raise(SIGWINCH);
  }

  // Bytes typed that the device has not read yet.
  int InputPending() const {
    int n = 0;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }

  VTermScreenCell Cell(int x, int y) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &cell);
    return cell;
  }
  std::string Glyph(int x, int y) {
    const VTermScreenCell cell = Cell(x, y);
    std::string s;
    AppendUtf8(s, cell.chars[0] ? cell.chars[0] : U' ');
    return s;
  }
  std::string Row(int y, int cols = 80) {
    std::string s;
    for (int x = 1; x <= cols; ++x) s += Glyph(x, y);
    return s;
  }
  VTermPos Cursor() {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  // Times the bell rang, as far as the last Sync.
  int bells() const { return bells_; }
  // Waits until the device could read `bytes` typed bytes at once.
  bool WaitForInput(int bytes) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (InputPending() < bytes) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  static TerminalOptions Options(const char* term) {
    TerminalOptions options;
    options.term = term;
    return options;
  }

  static int OnBell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
  }
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = val->boolean;
    return 1;
  }

  void ReadMaster() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      raw_.append(buf, static_cast<std::size_t>(n));
      arrived_.notify_all();
    }
  }

  int master_ = -1, slave_ = -1;
  termios before_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int bells_ = 0;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string raw_;
  int syncs_ = 0;
  std::string error_;
  std::unique_ptr<TerminalDevice> device_;
};

}  // namespace orv::test
