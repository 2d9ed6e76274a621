# `cpack -G DEB` in a configured build tree: tumbledew_<version>_<arch>.deb, made from the same
# install as `cmake --install`; Depends: computed from the program's shared libraries.
set(CPACK_PACKAGE_NAME tumbledew)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TD_CONTACT}")
set(CPACK_PACKAGE_VENDOR "The Tumbledew developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch games for children of two to six")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Not "games": Debian keeps those programs in /usr/games, and ours goes to bin/ like any other.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at the first network request rather than linked, so the scan of linked libraries misses it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tumbledew.org")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Reminders are shown through notify-send; without it they are only skipped.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE TD_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET)
if(NOT TD_DEB_ARCH)
  set(TD_DEB_ARCH amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TD_DEB_ARCH})
set(CPACK_DEBIAN_FILE_NAME "tumbledew_${PROJECT_VERSION}_${TD_DEB_ARCH}.deb")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "From a menu of pictures the child picks a game: shadows, halves, feed and
houses by drag and drop, a scratch picture, mazes with a basket catch, memory
cards, a pop-it toy and a counting game. Rounds run without end, with a voice
in six languages, sounds and effects; everything a grown-up does sits behind
a small sum.")
set(CPACK_GENERATOR DEB)
include(CPack)
