# libFuzzer targets: built with clang (-DMIRVALE_BUILD_FUZZ=ON, see scripts/fuzz.sh) and run by
# CTest for a bounded time each.

# Seconds each target runs per test run; CI keeps the default.
set(MIRVALE_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs in a test run")
# Memory one target may use before libFuzzer reports it as an out-of-memory finding.
set(MIRVALE_FUZZ_RSS_LIMIT_MB 1536 CACHE STRING "Memory limit of one fuzz target run")

set(MIRVALE_FUZZ_RUNNER "${CMAKE_CURRENT_LIST_DIR}/MirvaleFuzzRun.cmake")

# Every file compiled from here on (the units under test included) carries the sanitizer and
# coverage instrumentation; undefined behaviour aborts instead of printing and going on, so that
# libFuzzer keeps the input.
macro(mv_fuzz_instrument)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz targets need clang: configure with CMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # As in the sanitizer build of the tests: line tables are all a report needs, and -O1 is the
    # level libFuzzer's instrumentation is usually run at; both compile markedly faster than the
    # -O2 -g of RelWithDebInfo.
    add_compile_options("$<$<CONFIG:RelWithDebInfo>:-O1;-gline-tables-only>")
endmacro()

# mv_add_fuzz_target(<name> [SOURCES <src>...] [LIBS <lib>...] [SECONDS <n>])
# The executable fuzz_<name> from fuzz_<name>.cpp (or SOURCES), registered as the CTest test
# fuzz_<name> with the label "fuzz". The test copies the seed corpus corpus/<name>/ next to the
# executable and runs the target on that copy for SECONDS (default MIRVALE_FUZZ_SECONDS), so
# nothing is ever written into the source tree. It fails when the target crashes, leaks, hangs or
# runs out of memory; the input that did it is kept in <build>/tests/fuzz/<name>/findings/.
function(mv_add_fuzz_target name)
    cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS ${MIRVALE_FUZZ_SECONDS})
    endif()
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES fuzz_${name}.cpp)
    endif()
    set(target fuzz_${name})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(seeds "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
    if(NOT IS_DIRECTORY "${seeds}")
        message(FATAL_ERROR "fuzz target ${name}: no seed corpus in ${seeds}")
    endif()
    add_test(NAME ${target}
             COMMAND ${CMAKE_COMMAND}
                 -DFUZZER=$<TARGET_FILE:${target}>
                 -DSEEDS=${seeds}
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}
                 -DSECONDS=${ARG_SECONDS}
                 -DRSS_LIMIT_MB=${MIRVALE_FUZZ_RSS_LIMIT_MB}
                 -P ${MIRVALE_FUZZ_RUNNER})
    math(EXPR timeout "${ARG_SECONDS} + 120")
    # Its running time is its cost: a target that runs longer than the rest starts first, so that
    # on a machine with fewer cores than targets it does not run alone at the end.
    set_tests_properties(${target} PROPERTIES
        LABELS fuzz
        COST ${ARG_SECONDS}
        TIMEOUT ${timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
