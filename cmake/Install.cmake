# What `cmake --install` puts in place: the program, its man pages, its
# changelog and copyright, the desktop's menu entry with its icons and
# metadata (po/ adds the messages' catalogues). The Debian package is made
# of the same (cmake/Packaging.cmake).
include(GNUInstallDirs)

# The game's id for the desktop and the software centres (AppStream).
set(KNOOPSPEL_APP_ID nl.knoopspel.Knoopspel)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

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
# A stripped install (the package's) also drops the compilers' names and
# versions (.comment), as Debian's own packaging does.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/knoopspel\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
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
# What lintian reports of the package and is so on purpose, each with its reason.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  install(FILES ${packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME knoopspel)
endif()
