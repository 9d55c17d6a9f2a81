# Installs the build under a prefix of its own and checks what a user finds there: both programs,
# the examples in both forms, the two manual pages, and the installed tur running an installed
# example. Run by ctest with BUILD_DIR, PREFIX, BINDIR, DATADIR and MANDIR set.

# The examples stand with the documents, as in the Debian package.
set(DOCDIR "${DATADIR}/doc/orvelta")

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(file "${BINDIR}/orvelta" "${BINDIR}/tur" "${MANDIR}/man1/orvelta.1" "${MANDIR}/man1/tur.1"
             "${DOCDIR}/examples/decimal.txt" "${DOCDIR}/examples/decimal.tur"
             "${DOCDIR}/examples/bb4.tur")
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/${BINDIR}/tur" run
                        "${PREFIX}/${DOCDIR}/examples/bb4.tur"
                RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "^HALT, 400 steps")
  message(FATAL_ERROR "the installed tur gave ${status}: ${out}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
