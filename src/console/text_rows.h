// Screen layouts as data: a table of CP437 rows that one loop draws.
#pragma once

#include <array>
#include <string_view>

#include "console/screen.h"
#include "text/cp437.h"

namespace orv {

// The rows are views into the template's own copies of the converted literals, which live as long
// as the program, so the table can be constexpr although its rows differ in length:
//   constexpr auto& kBox = kTextRows<"┌──┐"_cp437, "│  │"_cp437, "└──┘"_cp437>;
template <auto... Rows>
inline constexpr std::array<std::string_view, sizeof...(Rows)> kTextRows = {Rows.view()...};

// Writes the rows one under the other, the first at (x, y).
template <std::size_t N>
void WriteRows(Console& con, int16_t x, int16_t y, const std::array<std::string_view, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) WriteAt(con, x, static_cast<int16_t>(y + i), rows[i]);
}

}  // namespace orv
