// The items of the "Archivo" pull-down, as data, below the commands that show their own item
// while their prompts are up; the pull-down itself (files/file_menu.h) runs them.
#pragma once

#include <array>
#include <cstdint>

#include "console/menu.h"
#include "machine/machine_state.h"

namespace orv {

// The items of the pull-down, by number: its commands select their own.
enum class FileItem : int16_t { kLoad = 1, kSave, kAppend, kNew, kDirectory, kPath, kQuit };
inline constexpr int16_t kFileMenuItems = 7;

// Each label is 10 columns.
inline constexpr std::array<MenuItem, kFileMenuItems> kFileLabels = {{
    {"Cargar    ", 2, 4, 'C'},
    {"Salvar    ", 2, 5, 'S'},
    {"Apendizar ", 2, 6, 'A'},
    {"Nuevo     ", 2, 7, 'N'},
    {"Directorio", 2, 8, 'D'},
    {"Trayecto  ", 2, 9, 'T'},
    {"Fin       ", 2, 10, 'F'},
}};
// Up to Esc or a command that closes it.
inline constexpr Menu kFileMenu = {kFileLabels, {.axis = MenuAxis::kDown, .end = MenuEnd::kOnEsc}};

// Item fileMenuSel highlighted, then normal colours again: the commands show their item this way
// while their prompts are up.
void HighlightFileItem(MachineState& m);

}  // namespace orv
