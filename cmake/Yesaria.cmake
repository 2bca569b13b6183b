# Helpers shared by the folders' CMakeLists.txt files.

include(GoogleTest)

# The shared corpus of files made by other programs is kept outside the repository: where
# YESARIA_CORPUS names it, else beside the repository. Tests that need it are skipped when it is
# missing (see tests/corpus.h).
if(DEFINED ENV{YESARIA_CORPUS})
  set(corpus_default "$ENV{YESARIA_CORPUS}")
else()
  set(corpus_default "${CMAKE_SOURCE_DIR}/../shared/corpus")
endif()
set(YESARIA_CORPUS_DIR "${corpus_default}" CACHE PATH
    "Folder of ZIP archives, Access databases and RTF documents made by other programs")

# Qt's runtime folder for the tests, private to the user as Qt wants it (without one, as for
# root, Qt warns on every start).
set(YESARIA_TEST_RUNTIME_DIR "${CMAKE_BINARY_DIR}/runtime")
file(MAKE_DIRECTORY "${YESARIA_TEST_RUNTIME_DIR}")
file(CHMOD "${YESARIA_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(YESARIA_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "XDG_RUNTIME_DIR=${YESARIA_TEST_RUNTIME_DIR}"
    "YESARIA_CORPUS=${YESARIA_CORPUS_DIR}"
    "YESARIA_SOURCE=${CMAKE_SOURCE_DIR}"
    "YESARIA_BIN=${CMAKE_BINARY_DIR}/bin"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# yesaria_test_program(NAME LIBS lib...): one GoogleTest program per subsystem, built from every
# *_test.cpp file of the calling folder; each test case becomes a CTest test.
function(yesaria_test_program name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The environment goes in through a launcher: a list-valued ENVIRONMENT property does not
  # survive discovery at test time (only its first entry would be set).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
                        "${CMAKE_COMMAND};-E;env;${YESARIA_TEST_ENVIRONMENT}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# yesaria_fuzz_target(NAME SOURCE LIBS lib... SEEDS dir... [SECONDS n]): a libFuzzer target, built
# only in the clang sanitizer build; CTest runs it for a short while over its seed folders.
function(yesaria_fuzz_target name source)
  cmake_parse_arguments(ARG "" "SECONDS" "LIBS;SEEDS" ${ARGN})
  if(NOT (YESARIA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 30)
  endif()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(work "${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus")
  # Seed folders of the shared corpus are left out when it is missing.
  set(seeds "")
  foreach(folder IN LISTS ARG_SEEDS)
    if(IS_DIRECTORY "${folder}")
      list(APPEND seeds "${folder}")
    endif()
  endforeach()
  add_test(NAME fuzz.${name}
           COMMAND ${CMAKE_COMMAND} -E env ${YESARIA_TEST_ENVIRONMENT}
                   $<TARGET_FILE:${name}> -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048
                   -timeout=10 -print_final_stats=1 ${work} ${seeds})
  file(MAKE_DIRECTORY ${work})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
