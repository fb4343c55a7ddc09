# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB` in the build folder makes a Debian package of the installed layout.
set(CPACK_PACKAGE_NAME pipwick)
set(CPACK_PACKAGE_VENDOR "Quillmoor Computer Services")
set(CPACK_PACKAGE_CONTACT "Quillmoor Computer Services <support@quillmoor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "letter matching game for young children")
# The summary above comes first; then lines of at most 80 characters, where "." is an empty line.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pipwick drills young children in matching the letters of the English alphabet."
    "A play screen shows one upper-case letter and four numbered lower-case"
    "choices; the child picks the matching one with the mouse or the keys 1 to 4."
    "."
    "One player plays against a tally of right and wrong answers with a win rate;"
    "two teams, Blue and Red, play a match to 21 points with steals. Pointing at a"
    "letter speaks its name, and a right answer cheers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package carries the program without its symbol table, as Debian's packages do.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quillmoor.example/")
# The libraries it links come from dpkg-shlibdeps; the X platform plugin is loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
include(CPack)
