# What `cmake --install` puts under the prefix, and the Debian packages that
# CPack makes of it (scripts/package). The game (component `game`, package
# contrail):
#   games/contrail (or bin/, CONTRAIL_INSTALL_BINDIR), share/contrail/{assets,docs},
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man6,
#   share/doc/contrail, share/lintian/overrides/contrail.
# The online game services (component `server`, package contrail-server; left
# out of a plain `cmake --install`, which installs the game for a player):
#   bin/contrail-server, share/contrail-server/{assets,migrations},
#   /lib/systemd/system/contrail-server{,-prune}.service and the prune timer,
#   share/man/man1, share/doc/contrail-server.

set(CONTRAIL_RELEASE_DATE 2026-12-24 CACHE STRING "Date of this version's release (YYYY-MM-DD)")
set(CONTRAIL_HOMEPAGE "https://contrail.example.org" CACHE STRING "The game's web page")
set(CONTRAIL_SCREENSHOT_URL "${CONTRAIL_HOMEPAGE}/screenshots" CACHE STRING
  "Where the published docs/screenshots/*.png are found on the web")
set(CONTRAIL_MAINTAINER "The Contrail developers <maintainers@contrail.example.org>" CACHE STRING
  "The package's maintainer")
# The release day at noon, for the Debian changelog.
execute_process(COMMAND date -u -R -d "${CONTRAIL_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE CONTRAIL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)

set(app_id com.contrail.game)
set(pkg_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${app_id}.metainfo.xml.in ${pkg_dir}/${app_id}.metainfo.xml.en @ONLY)
# The desktop entry and the metainfo speak every language of the string tables.
file(GLOB string_tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/strings/*.json)
add_custom_command(OUTPUT ${pkg_dir}/${app_id}.metainfo.xml ${pkg_dir}/${app_id}.desktop
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/localize metainfo ${CMAKE_SOURCE_DIR}/assets/strings
    ${pkg_dir}/${app_id}.metainfo.xml.en ${pkg_dir}/${app_id}.metainfo.xml
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/localize desktop ${CMAKE_SOURCE_DIR}/assets/strings
    ${CMAKE_SOURCE_DIR}/packaging/${app_id}.desktop ${pkg_dir}/${app_id}.desktop
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/localize ${string_tables} ${pkg_dir}/${app_id}.metainfo.xml.en
    ${CMAKE_SOURCE_DIR}/packaging/${app_id}.desktop
  COMMENT "Translating the desktop entry and the metainfo"
  VERBATIM)
configure_file(${CMAKE_SOURCE_DIR}/packaging/contrail.6.in ${pkg_dir}/contrail.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${pkg_dir}/changelog @ONLY)

# The icons are drawn by the game's own code, at build time.
add_executable(contrail-icons ${CMAKE_SOURCE_DIR}/src/main/icon_main.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(contrail-icons PRIVATE contrail_content ZLIB::ZLIB)
add_custom_command(OUTPUT ${pkg_dir}/icons/hicolor/scalable/apps/${app_id}.svg
  COMMAND contrail-icons ${pkg_dir}/icons
  DEPENDS contrail-icons
  COMMENT "Drawing the game's icons"
  VERBATIM)
# Man pages and changelogs ship compressed, without time stamps.
add_custom_command(OUTPUT ${pkg_dir}/contrail.6.gz ${pkg_dir}/changelog.gz
  COMMAND gzip -n -9 -f -k ${pkg_dir}/contrail.6 ${pkg_dir}/changelog
  DEPENDS ${pkg_dir}/contrail.6 ${pkg_dir}/changelog
  VERBATIM)
add_custom_target(contrail_install_files ALL
  DEPENDS ${pkg_dir}/icons/hicolor/scalable/apps/${app_id}.svg ${pkg_dir}/contrail.6.gz ${pkg_dir}/changelog.gz
    ${pkg_dir}/${app_id}.metainfo.xml ${pkg_dir}/${app_id}.desktop)

# Folders as Debian expects them (0755), whatever the umask of whoever installs
# or packages: those the install rules make on their way, and CPack's own.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)
install(TARGETS contrail RUNTIME DESTINATION ${CONTRAIL_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/contrail/assets)
install(FILES ${CMAKE_SOURCE_DIR}/docs/privacy.html ${CMAKE_SOURCE_DIR}/docs/terms.html
  DESTINATION share/contrail/docs)
install(FILES ${pkg_dir}/${app_id}.desktop DESTINATION share/applications)
install(FILES ${pkg_dir}/${app_id}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${pkg_dir}/icons/hicolor DESTINATION share/icons)
install(FILES ${pkg_dir}/contrail.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${pkg_dir}/changelog.gz DESTINATION share/doc/contrail)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME contrail)

# The online game services' server is a package of its own beside the game's:
# a server machine needs neither SDL nor OpenGL, a player's machine no
# PostgreSQL client. It carries its own copy of the designer data (the same
# file as the game's, so the same version verifies the game's replays) and
# its schema's migrations (compiled in; the files are there for whoever looks
# after the database). Its units are installed and left disabled: the server
# needs /etc/contrail-server.env first (docs/server.md).
set(CPACK_COMPONENTS_ALL game)
if(TARGET contrail-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/contrail-server.1.in ${pkg_dir}/contrail-server.1 @ONLY)
  add_custom_command(OUTPUT ${pkg_dir}/contrail-server.1.gz
    COMMAND gzip -n -9 -f -k ${pkg_dir}/contrail-server.1
    DEPENDS ${pkg_dir}/contrail-server.1
    VERBATIM)
  # Its notices: its own libraries', and the licence texts it shares with the game's.
  set(server_copyright_parts ${CMAKE_SOURCE_DIR}/packaging/contrail-server.copyright.head
    ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/packaging/contrail-server.copyright.tail)
  add_custom_command(OUTPUT ${pkg_dir}/contrail-server.copyright
    COMMAND ${CMAKE_COMMAND} -DOUT=${pkg_dir}/contrail-server.copyright "-DPARTS=${server_copyright_parts}"
      "-DSHARED=Expat|BSD-3-clause|Zlib|public-domain|Expat with embedded exception|curl"
      -P ${CMAKE_SOURCE_DIR}/cmake/server_copyright.cmake
    DEPENDS ${server_copyright_parts} ${CMAKE_SOURCE_DIR}/cmake/server_copyright.cmake
    VERBATIM)
  add_custom_target(contrail_server_install_files ALL
    DEPENDS ${pkg_dir}/contrail-server.1.gz ${pkg_dir}/contrail-server.copyright ${pkg_dir}/changelog.gz)
  set(server_install COMPONENT server EXCLUDE_FROM_ALL)
  install(TARGETS contrail-server RUNTIME DESTINATION bin ${server_install})
  install(FILES ${CMAKE_SOURCE_DIR}/assets/scene.json DESTINATION share/contrail-server/assets ${server_install})
  install(FILES ${server_migrations} DESTINATION share/contrail-server/migrations ${server_install})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/contrail-server.service
    ${CMAKE_SOURCE_DIR}/packaging/contrail-server-prune.service ${CMAKE_SOURCE_DIR}/packaging/contrail-server-prune.timer
    DESTINATION /lib/systemd/system ${server_install})
  install(FILES ${pkg_dir}/contrail-server.1.gz DESTINATION share/man/man1 ${server_install})
  install(FILES ${pkg_dir}/contrail-server.copyright DESTINATION share/doc/contrail-server RENAME copyright
    ${server_install})
  install(FILES ${pkg_dir}/changelog.gz DESTINATION share/doc/contrail-server ${server_install})
endif()

# The Debian packages, one a component.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME contrail)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CONTRAIL_MAINTAINER}")
# The server comes from the game's sources (and shares its changelog).
set(CPACK_DEBIAN_SERVER_PACKAGE_SOURCE contrail)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME contrail)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME contrail-server)
# The summary on the first line, the rest below it. CPack starts each further
# line with the one space of a Debian continuation line, so none is written here.
set(CPACK_DEBIAN_GAME_DESCRIPTION "arcade game of a plane and homing missiles
Your plane flies forward without stopping over an endless ground and only
turns left or right. Homing missiles of five kinds chase it and explode on
each other, on clouds and on the plane. The survive time is the score; coins
picked up in flight buy plane skins in the store. It plays in a window with
sound, or headless with a built-in autopilot.")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "online game services of Contrail, with verified scores
contrail-server keeps the players of the game Contrail, their runs and the
board of best survive times in PostgreSQL, and answers the game's HTTP API.
A score goes on the board only when the server's own re-simulation of the
run's replay gives it. It comes with systemd units for the server and for a
nightly job that drops old replays.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CONTRAIL_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
# The linked libraries come from dpkg-shlibdeps (the server's libpq among
# them); SDL2 and libepoxy are opened with dlopen when a window opens, so they
# are named here, with the OpenGL library they load.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.18), libepoxy0 (>= 1.5), libgl1")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql (>= 15)")
# Folders and files as Debian expects them (0755 / 0644, owned by root).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_permissions.cmake)
include(CPack)
