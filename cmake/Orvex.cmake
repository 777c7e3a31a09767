# Shared build rules: warnings, definitions, sanitizers and the test environment live here only.

if(ORVEX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

set(ORVEX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wold-style-cast)

set(ORVEX_LSAN_OPTIONS
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")

# Precompiled headers: the Qt, GoogleTest and standard headers nearly every file of a layer includes,
# parsed once per target instead of once per file. Logic libraries see QtCore only.
set(ORVEX_PCH_CORE <QString> <QStringList> <QList> <QHash> <QVariant> <QDate> <QDateTime> <QDir> <QFile>
    <QFileInfo> <QObject> <algorithm> <functional> <memory> <optional> <vector>)
set(ORVEX_PCH_WINDOWS <QApplication> <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit> <QComboBox>
    <QCheckBox> <QBoxLayout> <QGridLayout> <QMenu> <QTimer> <QHeaderView> <QTableWidget>)
set(ORVEX_PCH_TESTS <gtest/gtest.h> <QTest> ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)

# orvex_precompile(<target> [WINDOWS] [TESTS]): the layer's headers precompiled for the target.
function(orvex_precompile target)
    cmake_parse_arguments(ARG "WINDOWS;TESTS" "" "" ${ARGN})
    set(headers ${ORVEX_PCH_CORE})
    if(ARG_WINDOWS OR ARG_TESTS)
        list(APPEND headers ${ORVEX_PCH_WINDOWS})
    endif()
    if(ARG_TESTS)
        list(APPEND headers ${ORVEX_PCH_TESTS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(orvex_set_defaults target)
    target_compile_options(${target} PRIVATE ${ORVEX_WARNINGS})
    if(ORVEX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PUBLIC QT_RESTRICTED_CAST_FROM_ASCII QT_NO_KEYWORDS)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# Stops the configuration on an unknown or misspelt keyword of the helpers below, which
# cmake_parse_arguments would otherwise drop without a word (before the first keyword) or take as
# one more file or library (after one). No source file or library is named in capitals alone.
function(orvex_reject_unknown helper name unparsed)
    if(unparsed)
        message(FATAL_ERROR "${helper}(${name}): unknown arguments: ${unparsed}")
    endif()
    foreach(value IN LISTS ARGN)
        if(value MATCHES "^[A-Z][A-Z_]*$")
            message(FATAL_ERROR "${helper}(${name}): unknown keyword ${value}")
        endif()
    endforeach()
endfunction()

# orvex_add_library(<name> SOURCES <files...> LIBS <libraries...>)
# A static library whose headers are included as "<folder>/<Name>.h" from src/.
function(orvex_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    orvex_reject_unknown(orvex_add_library ${name} "${ARG_UNPARSED_ARGUMENTS}" ${ARG_SOURCES} ${ARG_LIBS})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    orvex_set_defaults(${name})
    orvex_precompile(${name})
endfunction()

# orvex_add_executable(<name> SOURCES <files...> LIBS <libraries...>)
# A program placed in the staged program folder.
function(orvex_add_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    orvex_reject_unknown(orvex_add_executable ${name} "${ARG_UNPARSED_ARGUMENTS}" ${ARG_SOURCES} ${ARG_LIBS})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    orvex_set_defaults(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVEX_STAGE_DIR})
endfunction()

# orvex_add_test(<name> SOURCES <files...> LIBS <libraries...> [LABELS <labels...>] [SERVER])
# A GoogleTest executable run headless, each test registered with ctest and carrying the labels
# (ctest -L <label> runs only those tests, ctest -LE <label> all others). SERVER: its tests share
# one PostgreSQL test cluster, started before the first and stopped after the last (a ctest
# fixture; each test runs in a process of its own).
function(orvex_add_test name)
    cmake_parse_arguments(ARG "SERVER" "" "SOURCES;LIBS;LABELS" ${ARGN})
    orvex_reject_unknown(orvex_add_test ${name} "${ARG_UNPARSED_ARGUMENTS}" ${ARG_SOURCES} ${ARG_LIBS})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvex_testsupport GTest::gtest GTest::gmock)
    orvex_set_defaults(${name})
    # Qt values print readably in failure messages: QtPrinters.h is among the precompiled headers, so
    # it comes before every test file.
    orvex_precompile(${name} TESTS)
    add_dependencies(${name} orvex_image)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        TEST_LIST ${name}_TESTS
        PROPERTIES TIMEOUT 120)
    # gtest_discover_tests splits every list-valued property into separate arguments, so only the
    # first entry of the environment (or of the labels) would reach ctest. The list-valued properties
    # are set by a script ctest runs after the discovered tests are added.
    # LeakSanitizer reports our leaks; what the system libraries keep until exit is in lsan.supp.
    set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ORVEX_LSAN_OPTIONS}")
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
    if(ARG_SERVER)
        # In the temporary folder: a socket's path must be short, and the server's user must reach it.
        string(MD5 hash "${CMAKE_CURRENT_BINARY_DIR}/${name}")
        string(SUBSTRING "${hash}" 0 12 hash)
        set(cluster "/tmp/orvex-pg-${hash}")
        add_test(NAME ${name}_server_start COMMAND ${name} --orvex-pg-cluster=start:${cluster})
        add_test(NAME ${name}_server_stop COMMAND ${name} --orvex-pg-cluster=stop:${cluster})
        set_tests_properties(${name}_server_start PROPERTIES FIXTURES_SETUP ${name}_server TIMEOUT 120
            ENVIRONMENT "${ORVEX_LSAN_OPTIONS}")
        set_tests_properties(${name}_server_stop PROPERTIES FIXTURES_CLEANUP ${name}_server TIMEOUT 120
            ENVIRONMENT "${ORVEX_LSAN_OPTIONS}")
        list(APPEND environment "ORVEX_PG_CLUSTER=${cluster}")
    endif()
    set(properties "ENVIRONMENT [==[${environment}]==]")
    if(ARG_LABELS)
        string(APPEND properties " LABELS [==[${ARG_LABELS}]==]")
    endif()
    if(ARG_SERVER)
        string(APPEND properties " FIXTURES_REQUIRED ${name}_server")
    endif()
    file(WRITE "${script}"
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES ${properties})\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
