# Toolchain for the web page: C++ to WebAssembly with Emscripten, found where it is installed: an
# emsdk checkout ($EMSDK), $EMSCRIPTEN, what em-config reports, or Debian's package.
#   cmake --preset web        (or: cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake)
set(orv_emscripten_roots "$ENV{EMSDK}/upstream/emscripten" "$ENV{EMSCRIPTEN}")
find_program(ORV_EM_CONFIG em-config)
if(ORV_EM_CONFIG)
  execute_process(COMMAND ${ORV_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE orv_reported_root
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  list(APPEND orv_emscripten_roots "${orv_reported_root}")
endif()
list(APPEND orv_emscripten_roots /usr/share/emscripten /usr/lib/emscripten)

foreach(root IN LISTS orv_emscripten_roots)
  if(root AND EXISTS "${root}/cmake/Modules/Platform/Emscripten.cmake")
    set(ORV_EMSCRIPTEN_ROOT "${root}")
    break()
  endif()
endforeach()
if(NOT ORV_EMSCRIPTEN_ROOT)
  message(FATAL_ERROR "Emscripten not found: install Debian's emscripten package, or set EMSDK")
endif()

# Debian's emscripten runs its JavaScript tools under the system's Node with the modules that
# Debian packages in /usr/share/nodejs, which a Node of another origin does not search. The link
# steps get the path; so do the checks that CMake makes now.
if(EXISTS /usr/share/nodejs AND "$ENV{NODE_PATH}" STREQUAL "")
  set(ENV{NODE_PATH} /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

include("${ORV_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
