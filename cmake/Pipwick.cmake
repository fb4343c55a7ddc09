# SPDX-License-Identifier: GPL-3.0-or-later
# Shared build settings for every Pipwick target.

add_library(pipwick_options INTERFACE)
# Also given to the Windows compiler by the checks of the Windows code (tests/windows).
if(MSVC)
    # Visual C++'s own words for the same care: its -Wall would also warn of every header of the toolkit.
    set(PIPWICK_WARNINGS /W4)
else()
    set(PIPWICK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
endif()
target_compile_options(pipwick_options INTERFACE ${PIPWICK_WARNINGS})
target_compile_definitions(pipwick_options INTERFACE
    QT_DISABLE_DEPRECATED_UP_TO=0x060400
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(PIPWICK_SANITIZE)
    # -O1 with line tables, whatever the build type says: the reports keep their files and lines, and
    # a file compiles in about half the time that -O2 -g takes with the sanitizers.
    # The tests' own code (targets marked PIPWICK_TEST_CODE) is not instrumented: the game's code they
    # call is, and it compiles in a quarter of the time without.
    set(_game_code "$<NOT:$<BOOL:$<TARGET_PROPERTY:PIPWICK_TEST_CODE>>>")
    foreach(_flag -O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
        target_compile_options(pipwick_options INTERFACE "$<${_game_code}:${_flag}>")
    endforeach()
    target_compile_options(pipwick_options INTERFACE "$<$<NOT:${_game_code}>:-g0>")
    target_link_options(pipwick_options INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(pipwick_options INTERFACE PIPWICK_CHECK_INVARIANTS)
endif()

if(PIPWICK_SANITIZE_THREAD)
    if(PIPWICK_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer need builds of their own")
    endif()
    # Every file, the tests' own included: their threads call the mixer and the player, and the checker
    # sees only what is instrumented.
    target_compile_options(pipwick_options INTERFACE -O1 -g -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(pipwick_options INTERFACE -fsanitize=thread)
endif()

if(PIPWICK_SANITIZE OR PIPWICK_SANITIZE_THREAD)
    # Every program of the build carries the sanitizers' options and suppressions.
    file(READ ${CMAKE_SOURCE_DIR}/tests/lsan.supp PIPWICK_LSAN_SUPPRESSIONS)
    file(READ ${CMAKE_SOURCE_DIR}/tests/tsan.supp PIPWICK_TSAN_SUPPRESSIONS)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_SOURCE_DIR}/tests/lsan.supp ${CMAKE_SOURCE_DIR}/tests/tsan.supp)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/SanitizerDefaults.cpp.in
                   ${CMAKE_BINARY_DIR}/generated/SanitizerDefaults.cpp @ONLY)
    target_sources(pipwick_options INTERFACE
        "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_BINARY_DIR}/generated/SanitizerDefaults.cpp>")
endif()

# The toolkit's headers are most of what every file compiles: they are precompiled once a library
# (drill has Qt Core alone; sound, whose files need few of them, has none; the others share the one
# made for media) and once for each of the two test support libraries.
option(PIPWICK_PCH "Precompile the Qt headers" ON)
function(pipwick_precompile target)
    if(NOT PIPWICK_PCH)
        return()
    endif()
    if(ARGV1 STREQUAL "REUSE_FROM")
        target_precompile_headers(${target} REUSE_FROM ${ARGV2})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# One static library per subsystem folder: every .cpp in the folder but main.cpp and the files of
# another system: those named Windows*, which hold Windows' own calls, on Windows alone, and those
# named after LINUX_ONLY (Linux's own calls, and the libraries only Linux has) on Linux alone.
#   pipwick_library(<name> <library it links>... [LINUX_ONLY <file>...])
function(pipwick_library name)
    cmake_parse_arguments(PARSE_ARGV 1 _library "" "" "LINUX_ONLY")
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
    if(NOT WIN32)
        list(FILTER _sources EXCLUDE REGEX "/Windows[^/]*$")
    endif()
    foreach(_file IN LISTS _library_LINUX_ONLY)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
            message(FATAL_ERROR "pipwick_library(${name}): no ${_file} in ${CMAKE_CURRENT_SOURCE_DIR}")
        endif()
        if(NOT LINUX)
            list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
        endif()
    endforeach()
    if(_sources)
        add_library(${name} STATIC ${_sources})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC pipwick_options ${_library_UNPARSED_ARGUMENTS})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE pipwick_options ${_library_UNPARSED_ARGUMENTS})
    endif()
endfunction()
