/*
 * Draws the bar's labels through the general menu drawing, which takes the enum's values as item
 * numbers.
 */
#include "console/menu_bar.h"

#include "console/screen.h"

namespace orv {

void DrawBarLabel(Console& con, BarItem item) { DrawMenuItem(con, kMenuBar, ItemNumber(item)); }

void HighlightBarLabel(Console& con, BarItem item) {
  HighlightMenuItem(con, kMenuBar, ItemNumber(item));
}

void WriteOverBarLabel(Console& con, BarItem item, std::string_view text) {
  // Numbers start at 1, the array at 0. A shorter text would leave the label's end showing.
  const MenuItem& it = kMenuBarItems[ItemNumber(item) - 1];
  WriteAt(con, it.column, it.row, text);
}

void DrawMenuBar(Console& con) {
  for (int16_t item = 1; item <= static_cast<int16_t>(kMenuBarItems.size()); ++item)
    DrawMenuItem(con, kMenuBar, item);
}

}  // namespace orv
