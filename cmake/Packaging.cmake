# The Debian package, made by CPack of what cmake/Install.cmake installs:
# the target `package`. scripts/package builds it with Debian's build
# flags, together with the browser version's zip.

# The changelog and the metadata's releases name the version being built.
file(STRINGS ${packaging}/changelog changelogTop LIMIT_COUNT 1)
file(READ ${packaging}/${KNOOPSPEL_APP_ID}.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" release "${metainfo}")
set(release "${CMAKE_MATCH_1}")
if(NOT changelogTop MATCHES "^knoopspel \\(${PROJECT_VERSION}\\) " OR NOT release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog and the metainfo's first release must name version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${packaging}/changelog ${packaging}/${KNOOPSPEL_APP_ID}.metainfo.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME knoopspel)
set(CPACK_PACKAGE_CONTACT "The KNOOPSPEL maintainers <maintainers@users.noreply.c-seed-30aaf131.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dutch word puzzle for an 80 x 25 text screen")
set(CPACK_PACKAGE_DESCRIPTION
    "KNOOPSPEL is a word puzzle with all its texts in Dutch. A game is ten pairs
of compound words that share a middle part, such as POLITIEAGENT and
AGENTSCHAP; the shared part is shown as dots and the player types it
against the clock.

It plays in the terminal, or in a window of its own that shows the
screen as a PC's text mode does. The window and the sound use SDL 2,
which is loaded only when they are wanted.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the libraries the program links (dpkg-shlibdeps). SDL is
# opened at run time, only for the window and the sound.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libsdl2-2.0-0)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
