# SPDX-License-Identifier: GPL-3.0-or-later
# Read after project() in the Windows build that cross_check.py configures. Debian's Qt is built for
# Linux, and its libraries come without the import library that CMake wants of every DLL a Windows
# program links. Nothing is linked here: once the whole tree has found what it uses, each library's own
# file stands in for its import library, so that CMake can write the build's commands.
function(pipwick_stand_in_import_libraries directory)
    get_property(_targets DIRECTORY ${directory} PROPERTY IMPORTED_TARGETS)
    foreach(_target IN LISTS _targets)
        get_target_property(_type ${_target} TYPE)
        if(NOT _type STREQUAL "SHARED_LIBRARY")
            continue()
        endif()
        get_target_property(_configurations ${_target} IMPORTED_CONFIGURATIONS)
        foreach(_configuration IN LISTS _configurations)
            get_target_property(_location ${_target} IMPORTED_LOCATION_${_configuration})
            set_target_properties(${_target} PROPERTIES IMPORTED_IMPLIB_${_configuration} "${_location}")
        endforeach()
    endforeach()
    get_property(_subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(_subdirectory IN LISTS _subdirectories)
        pipwick_stand_in_import_libraries(${_subdirectory})
    endforeach()
endfunction()
# Every package's targets are global (CMAKE_FIND_PACKAGE_TARGETS_GLOBAL), so the top folder reaches
# those found in the folders below it.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pipwick_stand_in_import_libraries ${CMAKE_SOURCE_DIR})
