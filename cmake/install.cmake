# What `cmake --install` puts where a Linux desktop looks for it, and the Debian
# package that CPack builds from it (`./check package`).
#   bin/tavorin                                 the program
#   share/tavorin/                              its assets, and screenshots/ for the store listing
#   share/applications/io.tavorin.Tavorin.desktop
#   share/icons/hicolor/{SIZE}/apps/io.tavorin.Tavorin.png, scalable/…svg
#   share/metainfo/io.tavorin.Tavorin.metainfo.xml
#   share/doc/tavorin/copyright, changelog.gz

#   and a second package, tavorin-server: bin/tavorin-server, its systemd service and
#   defaults file, share/doc/tavorin-server/

# Everything below belongs to the game's package unless it names the server's.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)
set(TAVORIN_APP_ID io.tavorin.Tavorin)
set(PACKAGE_DIR ${CMAKE_SOURCE_DIR}/tools/package)
# Where the game's web page and the store listing's screenshot are published. The
# default is a reserved name that points nowhere: a release build sets the real one.
set(TAVORIN_WEBSITE "https://tavorin.example" CACHE STRING "The game's web page (AppStream metadata)")

install(TARGETS tavorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tavorin
        PATTERN "README.md" EXCLUDE)
install(FILES ${PACKAGE_DIR}/${TAVORIN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PACKAGE_DIR}/${TAVORIN_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/${TAVORIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${TAVORIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PACKAGE_DIR}/tavorin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TAVORIN_APP_ID}.svg)

# Icons in the sizes desktops ask for, rasterised from the game's own art.
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(icon_files)
  foreach(size 16 24 32 48 64 128 256 512)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${TAVORIN_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${PACKAGE_DIR}/tavorin.svg -o ${png}
      DEPENDS ${PACKAGE_DIR}/tavorin.svg VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(tavorin_icons ALL DEPENDS ${icon_files})
else()
  message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# The store listing's screenshot: a level, drawn by the program itself.
if(TARGET tavorin_sdl)
  set(shot ${CMAKE_BINARY_DIR}/screenshots/level.png)
  add_custom_command(OUTPUT ${shot}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
    COMMAND ${CMAKE_COMMAND} -E env TAVORIN_ASSETS=${CMAKE_SOURCE_DIR}/assets
            $<TARGET_FILE:tavorin> --seed 7 --data-dir ${CMAKE_BINARY_DIR}/screenshots/data
            screenshot --scene Match3 --level 3 --seconds 2 --width 540 --height 960 --out ${shot}
    DEPENDS tavorin VERBATIM)
  add_custom_target(tavorin_screenshots DEPENDS ${shot})
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target tavorin_screenshots)")
  install(FILES ${shot} DESTINATION ${CMAKE_INSTALL_DATADIR}/tavorin/screenshots)
endif()

# Debian's documentation files and the manual page.
set(manpage ${CMAKE_BINARY_DIR}/tavorin.6.gz)
add_custom_command(OUTPUT ${manpage}
  COMMAND gzip -n -9 -c ${PACKAGE_DIR}/tavorin.6 > ${manpage}
  DEPENDS ${PACKAGE_DIR}/tavorin.6 VERBATIM)
add_custom_target(tavorin_manpage ALL DEPENDS ${manpage})
install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PACKAGE_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -n -9 -c ${PACKAGE_DIR}/changelog > ${changelog}
  DEPENDS ${PACKAGE_DIR}/changelog VERBATIM)
add_custom_target(tavorin_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The reference game server's package.
if(TARGET tavorin-server)
  install(TARGETS tavorin-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(FILES ${PACKAGE_DIR}/tavorin-server.service DESTINATION /lib/systemd/system COMPONENT server)
  install(FILES ${PACKAGE_DIR}/tavorin-server.default DESTINATION /etc/default RENAME tavorin-server
          COMPONENT server)
  # The defaults file is the administrator's: an upgrade keeps their changes.
  file(WRITE ${CMAKE_BINARY_DIR}/server-control/conffiles "/etc/default/tavorin-server\n")
  set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/server-control/conffiles)
  install(FILES ${PACKAGE_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavorin-server COMPONENT server)
  foreach(doc changelog-server:changelog tavorin-server.8:tavorin-server.8)
    string(REPLACE ":" ";" pair ${doc})
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/server-${to}.gz
      COMMAND gzip -n -9 -c ${PACKAGE_DIR}/${from} > ${CMAKE_BINARY_DIR}/server-${to}.gz
      DEPENDS ${PACKAGE_DIR}/${from} VERBATIM)
    list(APPEND server_docs ${CMAKE_BINARY_DIR}/server-${to}.gz)
  endforeach()
  add_custom_target(tavorin_server_docs ALL DEPENDS ${server_docs})
  install(FILES ${CMAKE_BINARY_DIR}/server-changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavorin-server
          RENAME changelog.gz COMPONENT server)
  install(FILES ${CMAKE_BINARY_DIR}/server-tavorin-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
          RENAME tavorin-server.8.gz COMPONENT server)
  set(CPACK_COMPONENTS_ALL game server)
else()
  set(CPACK_COMPONENTS_ALL game)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME tavorin)
set(CPACK_DEBIAN_GAME_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tavorin-server)
set(CPACK_DEBIAN_SERVER_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# Each package's description: its first line is the summary.
set(CPACK_COMPONENT_SERVER_DESCRIPTION "game server of Tavorin: leaderboard and version check\nThe reference server that the Tavorin game's leaderboard, player registration\nand version check talk to over HTTPS, with the players kept in SQLite. It runs\nas a systemd service under a user of its own.")
set(CPACK_COMPONENT_GAME_DESCRIPTION "match-3 puzzle game with a house to renovate\nTavorin is a casual match-3 game with a Persian, right-to-left\ninterface: swap pieces to reach each level's goals within its move limit, and\nspend the stars you win renovating a house.")
set(CPACK_PACKAGE_NAME tavorin)
set(CPACK_PACKAGE_VENDOR "Tavorin")
set(CPACK_PACKAGE_CONTACT "Tavorin developers <developers@tavorin.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Persian text is drawn with Noto Naskh/Sans Arabic, found through fontconfig.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-noto-core")
set(CPACK_STRIP_FILES ON)
install(FILES ${PACKAGE_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tavorin)
include(CPack)
