# Small helpers shared by the project's CMake files.

# mv_unity_build(<target>... [BATCH <n>])
# Compiles the C++ sources of each target in batches of <n> (default 8) files, each batch one
# translation unit: the Qt headers are parsed, and the templates and inline functions they share
# are instantiated and compiled, once per batch instead of once per file, which takes a cold build
# well over a third off. Sources with options, definitions or include folders of their own compile
# alone, as do those marked SKIP_UNITY_BUILD_INCLUSION. -DMIRVALE_UNITY_BUILD=OFF compiles every
# file alone (quicker while changing one file again and again).
function(mv_unity_build)
    cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
    if(NOT MIRVALE_UNITY_BUILD)
        return()
    endif()
    if(NOT ARG_BATCH)
        set(ARG_BATCH 8)
    endif()
    foreach(target IN LISTS ARG_UNPARSED_ARGUMENTS)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
        # Qt adds the sources it generates (type registration, QML byte code) until its targets
        # are finalized: they are looked at once the whole project is read (a deferred call
        # reads its arguments when it runs, hence the target's name written into it here).
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
            CALL mv_unity_build_skip_generated [[${target}]])")
    endforeach()
endfunction()

# The C++ that Qt's tools generate (QML type registration and byte code, plugin glue) compiles
# alone, as Qt's own build does: it is not written to share a translation unit.
function(mv_unity_build_skip_generated target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "^${PROJECT_BINARY_DIR}/")
    if(sources)
        set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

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

# The ASAN_OPTIONS of a test whose leak suppressions name a function inside Qt (a cache that Qt
# keeps until the process ends): such a suppression needs the allocation's stack through Qt's
# own frames, which carry no frame pointers, so the slow unwinder records it. Walking 30 frames
# of every allocation that way takes a sixth to two fifths of such a test's time; the frames that
# the suppressions name lie within the first ten, so twelve are kept. Shorter stacks can only make
# a suppression miss (the test then fails loudly), never hide a leak.
set(MV_ASAN_QT_STACKS "ASAN_OPTIONS=fast_unwind_on_malloc=0:malloc_context_size=12")

# Seconds that the long tests took in a full run under the sanitizers on eight cores, from
# build-test/Testing/Temporary/CTestCostData.txt (refresh them there when the long tests change).
# CTest starts the costliest tests first, but it knows their times only from earlier runs in the
# same build folder: a fresh clone (CI) has none, and a long test that happens to start last then
# runs alone while the other cores idle. mv_set_test_cost gives a test its COST from here.
set(MV_TEST_COSTS
    tst_importflows=441 tst_sidetoolbars_bars=268
    tst_buttonsweep_penAndEraser=139 tst_buttonsweep_sideToolbars=138 tst_buttonsweep_insertPop=135
    tst_buttonsweep_importAndToolbox=134 tst_buttonsweep_menuAndSettings=131
    tst_buttonsweep_mainToolbar=123 tst_buttonsweep_everyShownButtonIsListed=121
    tst_buttonsweep_backgroundAndPages=121 tst_buttonsweep_presentationBar=112
    tst_menu=96 tst_presentationbar=86 tst_background=75 tst_mainbar=47 tst_startup_process=43
    tst_mvmvlreader=41 tst_colorstore=41 tst_mvflipchartreader=40 tst_mvawsmanager=41 tst_stubs=38 tst_toolpops=38
    tst_sidetoolbarhost=37 tst_color=37 tst_exportviews=37 tst_editorhub=35 tst_selectendtoend=35
    tst_workspace=33 tst_officetool=33 tst_openproject=32 tst_penpopendtoend=32 tst_style=31
    tst_fileflows=31 tst_creationendtoend=29 tst_penendtoend=27 tst_exitquestion=27
    tst_navigation=26 tst_mvscreenrecorder_x11=25 tst_mvscreenrecorder=24 tst_maintoolbutton=23)

# mv_set_test_cost(<name>)
# The COST of test <name> from MV_TEST_COSTS; a test not listed keeps CTest's default.
function(mv_set_test_cost name)
    foreach(entry IN LISTS MV_TEST_COSTS)
        if(entry MATCHES "^${name}=([0-9]+)$")
            set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
            return()
        endif()
    endforeach()
endfunction()

# The environment of every test, before its own ENV: the offscreen platform with Qt Quick's
# software renderer. Under the suite's X server the offscreen platform would otherwise make its
# OpenGL contexts through GLX (the graphical effects' shader builder asks for one), and Mesa
# unloads its driver before the leak check runs, which then reports the driver's own allocations
# as leaks that no suppression can name. Tests that need OpenGL run on xcb (label "pixel").
set(MV_OFFSCREEN_TEST_ENV "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QT_QPA_OFFSCREEN_NO_GLX=1")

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
        ENVIRONMENT "${MV_OFFSCREEN_TEST_ENV};${ARG_ENV}"
        TIMEOUT 300
        LABELS "${ARG_LABELS}")
    mv_set_test_cost(${name})
endfunction()

# mv_add_test_family(<family> [LIBS <lib>...])
# One executable for the Qt Test classes of a test folder (and its subfolders): linking once
# instead of once per class saves most of the tests' link time. Each class ends its source with
# MV_TEST_MAIN / MV_TEST_GUILESS_MAIN / MV_TEST_APPLESS_MAIN (tests/support/MvTestFamily.h) in
# place of QTEST_MAIN and its kin, and is added with mv_add_family_test.
function(mv_add_test_family family)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${family})
    target_link_libraries(${family} PRIVATE testfamily Qt6::Test ${ARG_LIBS})
    target_include_directories(${family} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    if(TARGET mv_test_pch)
        target_precompile_headers(${family} REUSE_FROM mv_test_pch)
    endif()
    mv_unity_build(${family})
    # Tests of one batch may import the same QML plugin (tests/support/MvUnityQmlImport.h).
    set_property(TARGET ${family} PROPERTY
        UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"MvUnityQmlImport.h\"")
endfunction()

# mv_add_family_test(<family> <name> SOURCES <src>... [LIBS <lib>...] [ENV <VAR=value>...]
#                    [LABELS <label>...])
# The CTest test <name> running the class of <name>.cpp in the family executable, with the same
# environment, labels and timeout as mv_add_test; LIBS join the family's link. May be called from
# a subfolder of the family's folder: the test then runs in that subfolder's build folder, as its
# own program did. Definitions or include folders of one test go on its source
# (set_property(SOURCE <name>.cpp ...), with TARGET_DIRECTORY <family> from a subfolder).
function(mv_add_family_test family name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    target_sources(${family} PRIVATE ${ARG_SOURCES})
    if(ARG_LIBS)
        target_link_libraries(${family} PRIVATE ${ARG_LIBS})
    endif()
    add_test(NAME ${name} COMMAND ${family} ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${MV_OFFSCREEN_TEST_ENV};${ARG_ENV}"
        TIMEOUT 300
        LABELS "${ARG_LABELS}")
    mv_set_test_cost(${name})
endfunction()

# mv_compile_qml_cache([<dir>])
# qmlcachegen turns every QML and JavaScript file of a QML module into C++ (byte code and
# ahead-of-time compiled bindings). Each of those files includes the same Qt QML headers, whose
# parsing is most of its compile time: with MIRVALE_UNITY_BUILD they are compiled in batches of 8
# files of one module, each batch one translation unit that includes them (each file's code lies
# in a namespace of its own), which takes about four fifths off their compile time. CMake's own
# unity build cannot batch them, since they carry options of their own (mv_compile_generated).
# Walks the QML module targets of every folder under <dir> (default: the whole project); called
# once at the end of the top-level list file, after all modules have their files.
function(mv_compile_qml_cache)
    set(dir "${PROJECT_SOURCE_DIR}")
    if(ARGC GREATER 0)
        set(dir "${ARGV0}")
    endif()
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(uri ${target} QT_QML_MODULE_URI)
        if(NOT uri)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "/\\.rcc/.*_(qml|js|mjs)\\.cpp$")
        if(sources AND MIRVALE_UNITY_BUILD)
            mv_qml_cache_batches(${target} sources ${sources})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        mv_compile_qml_cache("${subdir}")
    endforeach()
endfunction()

# mv_compile_generated([<dir>])
# The C++ that Qt's tools generate is not compiled like our own. A target with a precompiled
# header (the tests') force-includes it into every source, and loading it costs 4 to 5 seconds
# even for moc's file of a test that has nothing to moc: its generated sources include what they
# need, so they skip it. Under the sanitizers the bulk of it compiles without the sanitizers and
# without optimisation: the byte code and bindings of qmlcachegen (the batches of
# mv_compile_qml_cache), the meta-object code of moc (each target's mocs_compilation.cpp) and the
# QML type registrations. It is Qt's code, not ours: the checks would only look into the
# accessors and tables it calls and fills, the tests run it for seconds, and the sanitizers
# nearly double the compile time of moc's code and the registrations. Our own sources, the small
# plugin and loader glue (which costs the same either way) and every link keep the build's
# options; the plain build keeps its optimised bindings. Walks the targets of every folder under
# <dir> (default: the whole project); called once at the end of the top-level list file, after
# mv_compile_qml_cache.
function(mv_compile_generated)
    set(dir "${PROJECT_SOURCE_DIR}")
    if(ARGC GREATER 0)
        set(dir "${ARGV0}")
    endif()
    set(options -fno-sanitize=all "$<$<CONFIG:RelWithDebInfo>:-O0>")
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "^${PROJECT_BINARY_DIR}/.*\\.cpp$")
        # AUTOMOC adds its file when the build system is generated, after this call; a property
        # set on its path now is what it finds then.
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            get_target_property(binary_dir ${target} BINARY_DIR)
            list(APPEND sources "${binary_dir}/${target}_autogen/mocs_compilation.cpp")
        endif()
        if(NOT sources)
            continue()
        endif()
        get_target_property(pch ${target} PRECOMPILE_HEADERS)
        get_target_property(pch_from ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(pch OR pch_from)
            set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
        if(MIRVALE_SANITIZE)
            list(FILTER sources INCLUDE REGEX
                "(_qmltyperegistrations|/\\.rcc/qmlcache/.*_(qml|js|mjs)|_qmlcache/batch_[0-9]+|/mocs_compilation)\\.cpp$")
            set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                PROPERTIES COMPILE_OPTIONS "${options}")
        endif()
    endforeach()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        mv_compile_generated("${subdir}")
    endforeach()
endfunction()

# mv_qml_cache_batches(<target> <out-var> <generated source>...)
# Adds to <target> one source per 8 of its qmlcachegen sources that includes them, marks those as
# not compiled on their own (they are still generated before the target compiles) and sets
# <out-var> to the batch sources. A batch file is rewritten only when its list changes.
function(mv_qml_cache_batches target out_var)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batch_dir "${binary_dir}/${target}_qmlcache")
    set(batches)
    set(content)
    set(count 0)
    list(LENGTH ARGN total)
    foreach(source IN LISTS ARGN)
        file(RELATIVE_PATH include "${batch_dir}" "${source}")
        string(APPEND content "#include \"${include}\"\n")
        math(EXPR count "${count} + 1")
        math(EXPR in_batch "${count} % 8")
        if(in_batch EQUAL 0 OR count EQUAL total)
            list(LENGTH batches index)
            set(batch "${batch_dir}/batch_${index}.cpp")
            file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
            list(APPEND batches "${batch}")
            set(content)
        endif()
    endforeach()
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
        PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
    set(${out_var} ${batches} PARENT_SCOPE)
endfunction()
