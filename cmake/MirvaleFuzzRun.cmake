# Runs one fuzz target for a bounded time on a copy of its seed corpus (cmake -P).
# In: FUZZER (executable), SEEDS (checked-in corpus folder), WORK (a folder in the build tree),
#     SECONDS, RSS_LIMIT_MB.
foreach(var FUZZER SEEDS WORK SECONDS RSS_LIMIT_MB)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "MirvaleFuzzRun.cmake: ${var} not given")
    endif()
endforeach()

# libFuzzer adds the inputs it finds interesting to its first corpus folder: that folder is a
# copy in the build tree, grown from run to run, and the seeds are copied in again each time.
set(corpus "${WORK}/corpus")
set(findings "${WORK}/findings")
file(MAKE_DIRECTORY "${corpus}" "${findings}")
file(COPY "${SEEDS}/" DESTINATION "${corpus}")
file(GLOB before "${findings}/*")

execute_process(
    COMMAND "${FUZZER}"
        -max_total_time=${SECONDS}
        -rss_limit_mb=${RSS_LIMIT_MB}
        -timeout=20
        -print_final_stats=1
        "-artifact_prefix=${findings}/"
        "${corpus}"
    OUTPUT_FILE "${WORK}/last-run.log"
    ERROR_FILE "${WORK}/last-run.log"
    RESULT_VARIABLE status)

if(NOT status EQUAL 0)
    file(GLOB after "${findings}/*")
    if(before)
        list(REMOVE_ITEM after ${before})
    endif()
    # The whole run is in last-run.log; its end says what was found.
    execute_process(COMMAND tail -n 60 "${WORK}/last-run.log" OUTPUT_VARIABLE tail)
    message(FATAL_ERROR "${tail}${FUZZER} failed (${status}); input kept as: ${after}\n"
            "Replay it with: ${FUZZER} <input>")
endif()
