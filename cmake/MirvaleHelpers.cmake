# Small helpers shared by the project's CMake files.

# mv_qml_files(<out-var> <dir> <file>...)
# QML files live under qml/Mirvale while the C++ that backs a module lives under app/src.
# Gives each file its path inside the module folder as resource alias, so qt_add_qml_module
# places it at qrc:/qml/<module folder>/<file> whatever the calling folder.
function(mv_qml_files out_var dir)
    set(files)
    foreach(file IN LISTS ARGN)
        set(abs "${dir}/${file}")
        set_source_files_properties("${abs}" PROPERTIES QT_RESOURCE_ALIAS "${file}")
        list(APPEND files "${abs}")
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# mv_add_test(<name> SOURCES <src>... [LIBS <lib>...] [ENV <VAR=value>...] [LABELS <label>...])
# One Qt Test executable registered with CTest, run under the offscreen platform.
function(mv_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    if(TARGET mv_test_pch)
        target_precompile_headers(${name} REUSE_FROM mv_test_pch)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;${ARG_ENV}"
        TIMEOUT 300
        LABELS "${ARG_LABELS}")
endfunction()
