# qz_add_test: one GoogleTest program per unit, discovered by CTest.
#   qz_add_test(<target> SOURCES <files...> [LIBS <targets...>] [QT] [LABELS <labels...>] [TIMEOUT <s>])
# QT links the test main that sets the offscreen platform and creates a QApplication before the tests run;
# without it the plain gtest main is used.
include(GoogleTest)

function(qz_add_test target)
    cmake_parse_arguments(ARG "QT" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock Threads::Threads)
    if(ARG_QT)
        target_link_libraries(${target} PRIVATE qz_test_qtmain)
    else()
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set(props TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
endfunction()
