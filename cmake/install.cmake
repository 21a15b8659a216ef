# What `cmake --install` puts under the prefix, and the Debian package that
# CPack makes of it (scripts/package):
#   games/contrail (or bin/, CONTRAIL_INSTALL_BINDIR), share/contrail/{assets,docs},
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man6,
#   share/doc/contrail, share/lintian/overrides/contrail.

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
configure_file(${CMAKE_SOURCE_DIR}/packaging/${app_id}.metainfo.xml.in ${pkg_dir}/${app_id}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/contrail.6.in ${pkg_dir}/contrail.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${pkg_dir}/changelog @ONLY)

# The icons are drawn by the game's own code, at build time.
add_executable(contrail-icons ${CMAKE_SOURCE_DIR}/src/main/icon_main.cpp)
target_link_libraries(contrail-icons PRIVATE contrail_content)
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
  DEPENDS ${pkg_dir}/icons/hicolor/scalable/apps/${app_id}.svg ${pkg_dir}/contrail.6.gz ${pkg_dir}/changelog.gz)

# Folders as Debian expects them (0755), whatever the umask of whoever installs
# or packages: those the install rules make on their way, and CPack's own.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS contrail RUNTIME DESTINATION ${CONTRAIL_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/contrail/assets)
install(FILES ${CMAKE_SOURCE_DIR}/docs/privacy.html ${CMAKE_SOURCE_DIR}/docs/terms.html
  DESTINATION share/contrail/docs)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${app_id}.desktop DESTINATION share/applications)
install(FILES ${pkg_dir}/${app_id}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${pkg_dir}/icons/hicolor DESTINATION share/icons)
install(FILES ${pkg_dir}/contrail.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${pkg_dir}/changelog.gz DESTINATION share/doc/contrail)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME contrail)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME contrail)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CONTRAIL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of a plane and homing missiles")
# CPack puts the summary on the first line, this below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Your plane flies forward without stopping over an endless ground and only
 turns left or right. Homing missiles of five kinds chase it and explode on
 each other, on clouds and on the plane. The survive time is the score; coins
 picked up in flight buy plane skins in the store. It plays in a window with
 sound, or headless with a built-in autopilot.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CONTRAIL_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
# The linked libraries come from dpkg-shlibdeps; SDL2 and libepoxy are opened
# with dlopen when a window opens, so they are named here, with the OpenGL
# library they load.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.18), libepoxy0 (>= 1.5), libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# Folders and files as Debian expects them (0755 / 0644, owned by root).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_permissions.cmake)
include(CPack)
