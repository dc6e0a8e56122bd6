# What `cmake --install` puts in place: the program, its man page, the
# desktop's menu entry and its icons.
include(GNUInstallDirs)
install(TARGETS knoopspel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/knoopspel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The desktop's menu entry and its icons, for the game in its own window.
install(FILES docs/knoopspel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 256)
  install(FILES ${KNOOPSPEL_ICON_DIR}/knoopspel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME knoopspel.png)
endforeach()
