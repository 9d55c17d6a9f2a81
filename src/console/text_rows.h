// Screen texts as constexpr data: CP437 texts and tables of them, for the boxes and menus that one
// drawer or one menu loop puts on the screen.
#pragma once

#include <array>
#include <string_view>

#include "text/cp437.h"

namespace orv {

// The views point into the template's own copies of the converted literals, which live as long as
// the program, so a table can be constexpr although its texts differ in length:
//   constexpr auto& kRows = kTextRows<"Tamaño :"_cp437, "Libre :"_cp437>;
//   constexpr std::string_view kLabel = kText<"Información"_cp437>;
template <auto... Rows>
inline constexpr std::array<std::string_view, sizeof...(Rows)> kTextRows = {Rows.view()...};

template <auto Text>
inline constexpr std::string_view kText = Text.view();

}  // namespace orv
