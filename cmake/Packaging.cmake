# What `cmake --install` puts where, and the Debian package made of it
# (the target `package`, through CPack; scripts/package builds it with
# Debian's build flags, together with the browser version's zip).
include(GNUInstallDirs)

if(EMSCRIPTEN)
  # Every file the page needs, each installed here: scripts/package zips
  # what this installs.
  install(TARGETS knoopspel_web RUNTIME DESTINATION .)
  return()
endif()

add_subdirectory(po)

# The game's id for the desktop and the software centres (AppStream).
set(KNOOPSPEL_APP_ID nl.knoopspel.Knoopspel)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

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

# The man pages and the changelog, compressed as Debian keeps them (no
# name or time stamp inside, so that the same text gives the same bytes).
set(compressed ${PROJECT_BINARY_DIR}/compressed)
set(compressedFiles "")
foreach(pair "docs/knoopspel.6|man/knoopspel.6.gz" "docs/knoopspel.nl.6|man/nl/knoopspel.6.gz"
             "packaging/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  get_filename_component(folder ${compressed}/${target} DIRECTORY)
  add_custom_command(
    OUTPUT ${compressed}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND gzip -9n < ${PROJECT_SOURCE_DIR}/${source} > ${compressed}/${target}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressedFiles ${compressed}/${target})
endforeach()
add_custom_target(knoopspel_compressed ALL DEPENDS ${compressedFiles})

install(TARGETS knoopspel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${compressed}/man/knoopspel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${compressed}/man/nl/knoopspel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/nl/man6)
install(FILES ${packaging}/copyright ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The desktop's menu entry, its icons (drawn by the renderer) and what
# software centres show, for the game in its own window.
install(FILES docs/${KNOOPSPEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${KNOOPSPEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 256)
  install(FILES ${KNOOPSPEL_ICON_DIR}/knoopspel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME knoopspel.png)
endforeach()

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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://knoopspel.nl/)
# Depends: from the libraries the program links (dpkg-shlibdeps). SDL is
# opened at run time, only for the window and the sound.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libsdl2-2.0-0)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
