# SPDX-License-Identifier: GPL-3.0-or-later
# How every test runs is said where it is declared, with pipwick_test():
#
#   pipwick_test(<name> [SESSION] [BUSY | LISTENING | BACKGROUND] [TIMEOUT <seconds>] [COST <n>]
#                [LABELS <label>...] [ENVIRONMENT <VAR=value>...] COMMAND <command> [<argument>...])
#
# SESSION     the test gets a private X display and PulseAudio server whose only output is a null sink
#             (scripts/virtual-session.sh), so tests side by side never see each other's windows or hear
#             each other. Where Xvfb or PulseAudio is missing it is skipped, or fails under
#             PIPWICK_REQUIRE_REAL (which the test presets set). A script that finds a tool missing exits
#             with 77 to say it was skipped, and fails instead under PIPWICK_REQUIRE_REAL.
# BUSY        it keeps the processors busy for long, and its waits are generous: it runs at a lower
#             priority than the others (nice 5: no lower, or other programs' load would stop it), and neither it nor its sound server may raise a thread's.
# LISTENING   it judges real sound by its timing: label "listening", which the test presets run apart,
#             last and with nothing else beside them, at a raised priority where the user may have one.
# BACKGROUND  it wants the processor but waits for nothing: at a low priority, it takes what the tests
#             that wait for the program leave idle.
# TIMEOUT     seconds, 120 unless given.
# COST        CTest starts the tests of highest cost first: about the seconds the test takes.
#
# Every test has the label of its folder under tests/ (system, sound, windows, ...).
set(PIPWICK_SESSION ${CMAKE_SOURCE_DIR}/scripts/virtual-session.sh)

function(pipwick_test name)
    cmake_parse_arguments(PARSE_ARGV 1 _test "SESSION;BUSY;LISTENING;BACKGROUND" "TIMEOUT;COST"
                          "LABELS;ENVIRONMENT;COMMAND")
    if(NOT _test_COMMAND)
        message(FATAL_ERROR "pipwick_test(${name}): no COMMAND")
    endif()
    if(NOT _test_TIMEOUT)
        set(_test_TIMEOUT 120)
    endif()
    string(REGEX REPLACE "/.*" "" _folder ${name})
    set(_labels ${_folder} ${_test_LABELS})
    set(_command ${_test_COMMAND})
    if(_test_SESSION)
        if(_test_BUSY)
            set(_command ${PIPWICK_SESSION} --busy ${_command})
        elseif(_test_LISTENING)
            set(_command ${PIPWICK_SESSION} --listening ${_command})
        else()
            set(_command ${PIPWICK_SESSION} ${_command})
        endif()
    elseif(_test_BUSY OR _test_BACKGROUND)
        set(_command nice -n 5 ${_command})
    elseif(_test_LISTENING)
        message(FATAL_ERROR "pipwick_test(${name}): a test that listens needs its SESSION")
    endif()
    if(_test_LISTENING)
        list(APPEND _labels listening)
    endif()
    add_test(NAME ${name} COMMAND ${_command})
    set_tests_properties(${name} PROPERTIES LABELS "${_labels}" TIMEOUT ${_test_TIMEOUT})
    if(_test_SESSION OR _test_BUSY OR _test_BACKGROUND)
        # A script says with 77 that what it needs is not installed; a bare QTest program's exit code
        # counts its failures.
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    if(_test_COST)
        set_tests_properties(${name} PROPERTIES COST ${_test_COST})
    endif()
    if(_test_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_test_ENVIRONMENT}")
    endif()
endfunction()
