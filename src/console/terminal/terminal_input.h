// Reading the terminal: curses taught the key map's sequences, everything there is to read taken
// at once, decoded into PC keys and queued for the program as the PC's keyboard buffer queues
// them, and key polls kept cheap.
#pragma once

#include <unordered_map>
#include <vector>

#include "console/key_queue.h"
#include "console/pc_keys.h"
#include "console/terminal/key_decoder.h"

namespace orv {

class TerminalInput {
 public:
  // What one read gave.
  struct Burst {
    std::vector<TermInput> inputs;
    bool resized = false;  // the terminal changed size
    bool repaint = false;  // the user asked for the screen to be drawn afresh (Ctrl-L)
    bool lost = false;     // the terminal went away
  };

  // Once curses runs on the terminal read from `fd`: every sequence of the key map that the
  // terminal's own entry lacks is taught to curses under a code of ours, and every one curses
  // knows, from either, is decoded by the key map.
  void Start(int fd);

  // Takes everything the terminal has to give, waiting for the first of it when `wait` is set.
  Burst Read(bool wait);
  // Decodes a burst into keys at the end of the queue.
  void Queue(const Burst& burst);

  bool HasKey() const { return !keys_.Empty(); }
  KeyEvent TakeKey() { return keys_.Pop(); }
  // The program is about to be busy (a beep, a pause): only the keyboard buffer's worth of keys
  // waits for it. True when keys were lost.
  bool KeepBuffered() { return keys_.KeepBuffered(); }

  // Whether a key poll should look at the terminal now. Polls come once per step of a run, far
  // more often than keys can: most are answered without a system call, and most without even a
  // clock read.
  bool PollDue(int64_t& nowNs);
  // The program waited (a key read, a delay): the next poll looks at the clock again.
  void Waited() { pollsUntilClock_ = 0; }

 private:
  KeyEvent KeyOf(int code) const;

  int fd_ = -1;
  std::unordered_map<int, KeyEvent> keyOfCode_;  // the key map's sequences by curses' code
  KeyQueue keys_;
  int64_t lastPoll_ = 0;
  int pollsUntilClock_ = 0;  // the next poll reads the clock when this runs out
};

}  // namespace orv
