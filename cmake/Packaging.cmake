# `cpack -G DEB` in a build folder makes plovane_<version>_<arch>.deb from what
# `cmake --install` puts under /usr.
set(CPACK_PACKAGE_NAME plovane)
set(CPACK_PACKAGE_VENDOR "${PLOVANE_VENDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "gather dropped files and copy or move them with their folders")
set(CPACK_PACKAGE_DESCRIPTION
    "${PLOVANE_PRODUCT_NAME} gathers files dragged from the file manager into one list, shown\n\
relative to a base folder, and then acts on the whole list at once: it copies\n\
or moves them into an output folder with their relative folders recreated,\n\
writes a batch file that makes the same copy later, shows the list as text,\n\
or loads a list from a text file. Its captions are in Chinese.")
set(CPACK_PACKAGE_CONTACT "${PLOVANE_VENDOR} <plovane@plovane.example.org>")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(PLOVANE_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PLOVANE_HOMEPAGE}")
endif()
# The libraries the program links (Qt, the C++ runtime) are found by
# dpkg-shlibdeps. What it cannot see is named here: the Qt X11 platform plugin
# that Qt loads at run time (in libqt6gui6 on Debian 12), a font with Chinese
# glyphs for the captions, and xdg-open, which shows an exported path list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6gui6 (>= 6.4), fonts-wqy-microhei | fonts-noto-cjk, xdg-utils")
# Native Wayland windows (without it Qt falls back to X11 through XWayland),
# and Qt's own texts (buttons, pickers) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")

# `make package_source` packs the sources, not build folders or history.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/")

include(CPack)
