# marlo_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [WEBENGINE] [ENV VAR=VALUE ...])
# marlo_add_test(<name> RUNS <executable> [LABELS ...] [WEBENGINE] [ENV VAR=VALUE ...])
# One QtTest executable and its ctest entry; with RUNS, one more entry for an executable made
# before, which ENV tells what share of its cases to run. Each run gets a fresh MARLO_HOST_HOME
# and the offscreen platform with the fake web back end; WEBENGINE tests get the real back end on the
# X display that scripts/test provides through xvfb-run.
function(marlo_add_test name)
    cmake_parse_arguments(ARG "WEBENGINE" "TIMEOUT;RUNS" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    if(ARG_RUNS)
        set(executable ${ARG_RUNS})
    else()
        set(executable ${name})
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE marlo_core marlo_test_support marlo_test_watchdog
            Qt5::Test ${ARG_LIBS})
    endif()
    set(home ${PROJECT_BINARY_DIR}/testhome/${name})
    add_test(NAME ${name}
        COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-test.sh $<TARGET_FILE:${executable}>
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(env MARLO_HOST_HOME=${home} MARLO_BIN_DIR=${PROJECT_BINARY_DIR}/bin
        MARLO_LIB_DIR=${PROJECT_BINARY_DIR}/lib ${ARG_ENV})
    if(ARG_WEBENGINE)
        list(APPEND env MARLO_WEB_BACKEND=webengine QT_QPA_PLATFORM=xcb)
        list(APPEND ARG_LABELS webengine)
    else()
        list(APPEND env MARLO_WEB_BACKEND=fake QT_QPA_PLATFORM=offscreen)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # The test's watchdog prints where it waits shortly before this time-out.
    list(APPEND env MARLO_TEST_TIMEOUT_S=${ARG_TIMEOUT})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
