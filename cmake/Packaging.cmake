# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB` in the build folder makes a Debian package of the installed layout.
set(CPACK_PACKAGE_NAME pipwick)
set(CPACK_PACKAGE_VENDOR "Quillmoor Computer Services")
set(CPACK_PACKAGE_CONTACT "Quillmoor Computer Services <support@quillmoor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "letter matching game for young children")
set(CPACK_PACKAGE_DESCRIPTION "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quillmoor.example/")
# The libraries it links come from dpkg-shlibdeps; the X platform plugin is loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
include(CPack)
