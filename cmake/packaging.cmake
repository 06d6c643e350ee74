# SPDX-License-Identifier: MIT
# Packages, made by cpack in a build folder: a Debian package of the Linux program, a zip of the
# Windows one with its read-me. Both land in the build folder's packages/.
set(CPACK_PACKAGE_NAME horone)
set(CPACK_PACKAGE_VENDOR "${HORONE_MAINTAINER_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Shows the position and colour of the screen pixel under the mouse pointer")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME horone-${PROJECT_VERSION}-windows-x64)
    # Unpacks into a folder of its own.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HORONE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    # The long description only: cpack puts the summary above it as the synopsis.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "A small window that stays above all others and shows, twenty times a second,
where the mouse pointer is and the colour of the screen pixel under it: as a
swatch, as a decimal number, as red, green and blue, as $-prefixed BGR hex and
as #-prefixed RGB hex. The arrow keys move the pointer one pixel at a time;
holding Ctrl adds the position and colour to a list. Japanese user interface.
.
On X11 it reads the screen itself. On a Wayland desktop its window runs
through XWayland, and it reads the screen and moves the pointer through the
desktop's screen sharing (the desktop portal's ScreenCast and RemoteDesktop,
and PipeWire), after the user allows it.")
    # The libraries, as dpkg-shlibdeps finds them in the program; the faces its window is
    # drawn in, which no library names.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
    # What the Wayland mode needs, brought by default and left out on a machine of X11 alone.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
        "xdg-desktop-portal, xdg-desktop-portal-gnome | xdg-desktop-portal-kde, pipewire")
endif()

include(CPack)
