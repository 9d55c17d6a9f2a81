// What the terminal shows instead of the page while it is smaller than the page.
#pragma once

#include <string>
#include <vector>

namespace orv {

// One row of the notice: its text and where it starts on the terminal, both from 0.
struct NoticeRow {
  int x = 0;
  int y = 0;
  std::string text;
  bool operator==(const NoticeRow&) const = default;
};

// The notice for a terminal of `cols` x `rows` cells: each sentence word-wrapped to the width,
// every row centred, the block in the middle; what does not fit is left out.
std::vector<NoticeRow> SizeNotice(int cols, int rows);

}  // namespace orv
