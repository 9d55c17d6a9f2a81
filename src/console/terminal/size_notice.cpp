/*
 * Computes the notice as positioned text and draws nothing: both sentences are wrapped into one
 * list of rows, which is then centred as a block and clipped to the terminal.
 */
#include "console/terminal/size_notice.h"

#include <algorithm>
#include <array>

#include "console/device.h"

namespace orv {

namespace {

// Words of `text` gathered into rows of at most `width` characters; a longer word stands alone.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> rows;
  std::string row;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    // The 1 is the joining space: at width 20, "This one is 60x20:" has 18 characters, and
    // "please" would make 25, so it starts a new row.
    if (!row.empty() && row.size() + 1 + word.size() > width) {
      rows.push_back(row);
      row.clear();
    }
    row += (row.empty() ? "" : " ") + word;
  }
  rows.push_back(row);
  return rows;
}

}  // namespace

std::vector<NoticeRow> SizeNotice(int cols, int rows) {
  const std::array<std::string, 2> sentences = {
      "Orvelta needs a terminal of at least " + std::to_string(kScreenCols) + "x" +
          std::to_string(kScreenRows) + " characters.",
      "This one is " + std::to_string(cols) + "x" + std::to_string(rows) +
          ": please make it larger.",
  };
  // At least 1, because a negative cols would become a huge width in the cast.
  const auto width = static_cast<std::size_t>(std::max(cols, 1));
  std::vector<std::string> lines;
  for (const std::string& s : sentences) {
    for (std::string& line : Wrapped(s, width)) lines.push_back(std::move(line));
  }
  // With more lines than rows this stays 0, so the end of the notice is lost, not its start.
  const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
  std::vector<NoticeRow> notice;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = top + static_cast<int>(i);
    if (y >= rows) break;
    // Cuts a single word wider than the terminal, which Wrapped leaves whole.
    std::string text = lines[i].substr(0, width);
    const int x = std::max(0, (cols - static_cast<int>(text.size())) / 2);
    notice.push_back({x, y, std::move(text)});
  }
  return notice;
}

}  // namespace orv
