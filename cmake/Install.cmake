# What `cmake --install` puts where: the program and the server in bin, the content the program
# reads in share/plonkwich/content, the desktop entry, the icons and the AppStream metadata in
# the places desktops and software centres look.
install(TARGETS plonkwich RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET plonkwich-server)
  install(TARGETS plonkwich-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${PLONKWICH_INSTALL_CONTENTDIR})

configure_file(${CMAKE_SOURCE_DIR}/packaging/plonkwich.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${PLONKWICH_DESKTOP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/plonkwich.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${PLONKWICH_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PLONKWICH_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PLONKWICH_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Replay files open in the game: their type, which the desktop entry names (update-mime-database
# and update-desktop-database, run by the package's triggers, pick them up).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/plonkwich-replay.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
