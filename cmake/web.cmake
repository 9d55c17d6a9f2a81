# The web page: the simulator built to WebAssembly on the browser's device, and the static files
# around it, all in one folder (site/) that any web server can serve as it stands.

add_library(orv_web STATIC ${PROJECT_SOURCE_DIR}/src/console/web/web_device.cpp)
target_link_libraries(orv_web PUBLIC orv_console orv_browser_keys)

set(orv_site ${CMAKE_BINARY_DIR}/site)
set(orv_web_js ${PROJECT_SOURCE_DIR}/src/console/web/web_device.js)

add_executable(orvelta_web ${PROJECT_SOURCE_DIR}/src/shell/web_main.cpp)
target_link_libraries(orvelta_web PRIVATE orv_shell orv_web orv_grading)
set_target_properties(orvelta_web PROPERTIES OUTPUT_NAME orvelta SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${orv_site} LINK_DEPENDS ${orv_web_js})

# The examples, read-only for the page, under examples/ beside the folder the browser keeps.
file(GLOB orv_web_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.tur)
set(orv_embed)
foreach(example IN LISTS orv_web_examples)
  get_filename_component(name ${example} NAME)
  list(APPEND orv_embed "SHELL:--embed-file ${example}@/home/web_user/examples/${name}")
endforeach()

# The exercises, statements and cases, where the package installs them, for the page's panel.
file(GLOB orv_web_exercises CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/exercises/*.statement
     ${PROJECT_SOURCE_DIR}/exercises/*.cases)
foreach(exercise IN LISTS orv_web_exercises)
  get_filename_component(name ${exercise} NAME)
  list(APPEND orv_embed "SHELL:--embed-file ${exercise}@/usr/share/orvelta/exercises/${name}")
endforeach()

# What the page calls: the keys, the mouse, the glyph table, the File Name prompt's characters (for
# uploads), whether the program has unsaved changes (before the page is closed), what a link
# carries, the exercises' Check, and the step back and forward over the last run.
set(orv_web_exports "['_main','_orv_web_key','_orv_web_key_names','_orv_web_glyphs',\
'_orv_web_field_takes','_orv_web_unsaved','_orv_web_pointer','_orv_web_link_records',\
'_orv_web_link_length','_orv_web_link_tape','_orv_web_link_head','_orv_web_link_name',\
'_orv_web_check','_orv_web_history_last','_orv_web_history_position','_orv_web_history_go',\
'_malloc','_free']")

# Memory is one fixed block: no growth while a program runs. The state of the simulator is some
# tens of kilobytes; the stack and the heap get room to spare.
target_link_options(orvelta_web PRIVATE
  "SHELL:--js-library ${orv_web_js}"
  -sASYNCIFY
  "SHELL:-sASYNCIFY_IMPORTS=['orv_web_wait_key','orv_web_yield','orv_web_sleep','orv_web_exit']"
  -sASYNCIFY_STACK_SIZE=16384
  -sMODULARIZE=1
  -sEXPORT_NAME=createOrvelta
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=4194304
  -sTOTAL_STACK=524288
  -sALLOW_MEMORY_GROWTH=0
  "SHELL:-sEXPORTED_FUNCTIONS=${orv_web_exports}"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']"
  ${orv_embed})

# The page itself: its HTML, script and style, copied beside the program.
file(GLOB orv_page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.html
     ${PROJECT_SOURCE_DIR}/web/*.js ${PROJECT_SOURCE_DIR}/web/*.css
     ${PROJECT_SOURCE_DIR}/web/*.svg)
foreach(file IN LISTS orv_page_files)
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${orv_site}/${name} COPYONLY)
endforeach()
