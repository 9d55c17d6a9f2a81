# Installs the build under a prefix of its own and checks what a user finds there: both programs,
# the examples in both forms where the program's path prompt reaches them and a link to them among
# the documents, the README, the two manual pages, the bash completion of both commands, the
# exercises, and the installed tur running an installed example and listing the installed
# exercises. Run by ctest with BUILD_DIR, PREFIX, BINDIR, DATADIR and MANDIR set.

set(DOCDIR "${DATADIR}/doc/orvelta")
set(EXAMPLES "${DATADIR}/orvelta/examples")

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(file "${BINDIR}/orvelta" "${BINDIR}/tur" "${MANDIR}/man1/orvelta.1" "${MANDIR}/man1/tur.1"
             "${EXAMPLES}/decimal.txt" "${EXAMPLES}/decimal.tur" "${EXAMPLES}/bb4.tur"
             "${EXAMPLES}/bb4.cases" "${DOCDIR}/README.md"
             "${DATADIR}/bash-completion/completions/tur"
             "${DATADIR}/bash-completion/completions/orvelta")
  if(NOT EXISTS "${PREFIX}/${file}" OR IS_DIRECTORY "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The documents' examples are a relative link to the data, so the tree can move as a whole.
file(READ_SYMLINK "${PREFIX}/${DOCDIR}/examples" link)
if(NOT link STREQUAL "../../orvelta/examples" OR NOT EXISTS "${PREFIX}/${DOCDIR}/examples/bb4.tur")
  message(FATAL_ERROR "${DOCDIR}/examples should be a link to ../../orvelta/examples: '${link}'")
endif()

# The exercises, statements and cases with their index but not their solutions, where the
# simulator's path prompt reaches them in the package: at most 30 characters under /usr.
set(EXERCISES "${DATADIR}/orvelta/exercises")
string(LENGTH "/usr/${EXERCISES}/" length)
if(length GREATER 30)
  message(FATAL_ERROR "/usr/${EXERCISES}/ is longer than the path prompt takes")
endif()
foreach(file README 06-unary-addition.statement 06-unary-addition.cases)
  if(NOT EXISTS "${PREFIX}/${EXERCISES}/${file}")
    message(FATAL_ERROR "not installed: ${EXERCISES}/${file}")
  endif()
endforeach()
if(EXISTS "${PREFIX}/${EXERCISES}/solutions")
  message(FATAL_ERROR "the exercises' solutions are installed with them")
endif()
execute_process(COMMAND "${PREFIX}/${BINDIR}/tur" exercises --dir "${PREFIX}/${EXERCISES}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "\n  unary-addition +Unary addition\n")
  message(FATAL_ERROR "the installed tur lists the installed exercises as ${status}: ${out}")
endif()

execute_process(COMMAND "${PREFIX}/${BINDIR}/tur" run
                        "${PREFIX}/${EXAMPLES}/bb4.tur"
                RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "^HALT, 400 steps")
  message(FATAL_ERROR "the installed tur gave ${status}: ${out}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
