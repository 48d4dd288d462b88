# What "cmake --install build" puts in place. The program needs none of the other files in order to run.
include(GNUInstallDirs)

configure_file(data/install/wxosprey.1 wxosprey.1 @ONLY)

install(TARGETS wxosprey)
install(FILES data/osprey_icon.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME wxosprey.xpm)
install(FILES data/install/wxosprey.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/wxosprey.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wxosprey)
install(DIRECTORY docs examples DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wxosprey)
