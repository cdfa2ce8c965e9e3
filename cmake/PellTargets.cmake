# Shared settings for every target of the project.
#
# Sources include each other by their path from the repository root
# (e.g. "core/src/history/history.h"), so a reader finds a header by its name.

# Platform files are named <name>_linux.cpp and <name>_windows.cpp; a target
# lists <name>_${PELL_PLATFORM}.cpp.
if(WIN32)
  set(PELL_PLATFORM windows)
else()
  set(PELL_PLATFORM linux)
endif()

add_library(pell_options INTERFACE)
target_include_directories(pell_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
target_compile_options(pell_options INTERFACE -Wall -Wextra)
# Only our own targets link pell_options, so third-party/ keeps its warnings as warnings.
if(PELL_WERROR)
  target_compile_options(pell_options INTERFACE -Werror)
endif()

if(PELL_SANITIZE)
  target_compile_options(pell_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
  target_link_options(pell_options INTERFACE -fsanitize=address,undefined)
endif()

if(PELL_FUZZ)
  # libstdc++ 12 guards <expected> behind the C++20 concepts level, which clang 16
  # implements but does not advertise yet.
  #
  # The fuzzers are where the asserts of the code's own invariants pay most, so
  # they stay live although the build type (RelWithDebInfo) defines NDEBUG: the
  # -U comes after the build type's -D on the command line.
  target_compile_options(pell_options INTERFACE -D__cpp_concepts=202002L -Wno-macro-redefined -UNDEBUG
                                                -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(pell_options INTERFACE -fsanitize=address,undefined)
endif()

# A cross build lists the tests of a GoogleTest program when CTest runs, not while
# it builds, so that building needs no emulator.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# pell_test(NAME SOURCES... [LIBS libs...] [LABELS labels...] [PROPERTIES name value...]): a GoogleTest executable
# registered with CTest. Tests carry the label "unit" (run again in the sanitizer build)
# unless they are labelled "e2e" (they need a display, a window or a browser).
#
# Each e2e test starts an X server, a window manager, WebKit or Chromium: a process tree
# of several hundred MB that keeps cores busy. Several at once starve each other until
# their waits run out, so every e2e test (the browser tests of pell_browser_test too)
# holds the resource lock "desktop" and CTest runs one of them at a time, next to the
# unit tests.
#
# PROPERTIES adds test properties of the caller's own, such as a resource lock for a
# system service that its cases share, or an ENVIRONMENT.
function(pell_test name)
  cmake_parse_arguments(PARSE_ARGV 1 T "" "" "SOURCES;LIBS;LABELS;PROPERTIES")
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE pell_options GTest::gtest_main GTest::gmock ${T_LIBS})
  if(WIN32)
    target_link_libraries(${name} PRIVATE pell-windows-resources)
  endif()
  set(labels ${T_LABELS})
  set(lock)
  if("e2e" IN_LIST labels)
    set(lock RESOURCE_LOCK desktop)
  else()
    list(APPEND labels unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}" ${lock} ${T_PROPERTIES})
endfunction()

# pell_browser_test(NAME FOLDER ARTIFACTS dir [ENVIRONMENT var=value...]): the page's
# browser tests page/<FOLDER>/*.test.js, run by node's test runner (PELL_NODE, found by
# the caller) in headless Chromium on the built page of pell-page-dist, with what they
# saw kept in artifacts/<dir> of the build tree. They are e2e tests, as pell_test
# registers them.
function(pell_browser_test name folder)
  cmake_parse_arguments(PARSE_ARGV 2 B "" "ARTIFACTS" "ENVIRONMENT")
  file(GLOB tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/page/${folder}/*.test.js)
  add_test(NAME ${name} COMMAND ${PELL_NODE} --test ${tests} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/page)
  set(environment ${B_ENVIRONMENT} "PELL_PAGE_DIST_DIR=$<TARGET_PROPERTY:pell-page-dist,PELL_DIST_DIR>"
                  "PELL_PAGE_ARTIFACTS_DIR=${CMAKE_BINARY_DIR}/artifacts/${B_ARTIFACTS}")
  set_tests_properties(${name} PROPERTIES LABELS e2e RESOURCE_LOCK desktop TIMEOUT 300
                                          ENVIRONMENT "${environment}")
endfunction()

# pell_fuzzer(NAME SOURCES... LIBS libs... [SEEDS dir]): a libFuzzer target, run for
# PELL_FUZZ_SECONDS by CTest in a fuzz build (PELL_FUZZ=ON). Without PELL_FUZZ it is not built.
set(PELL_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz test runs")
function(pell_fuzzer name)
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  if(NOT PELL_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES} ${F_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE pell_options ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> -max_total_time=${PELL_FUZZ_SECONDS}
                                -print_final_stats=1 ${corpus} ${F_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS "fuzz")
endfunction()
