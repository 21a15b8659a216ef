# cmake -DBUILD=... -DPREFIX=... -DBINDIR=... -DAPP_ID=... -P install_check.cmake
# Installs the build into a fresh PREFIX and checks that every file a player's
# system expects is there, and that the man page reads without warnings.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(expected
  ${BINDIR}/contrail
  share/contrail/assets/scene.json share/contrail/assets/strings/en.json share/contrail/docs/privacy.html share/contrail/docs/terms.html
  share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
  share/icons/hicolor/scalable/apps/${APP_ID}.svg share/man/man6/contrail.6.gz
  share/doc/contrail/copyright share/doc/contrail/changelog.gz share/lintian/overrides/contrail)
foreach(size 16 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# A PNG of the size its folder says: the width and height of the IHDR chunk.
foreach(size 16 24 32 48 64 128 256 512)
  file(READ ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "the ${size} px icon is ${width} x ${height}")
  endif()
endforeach()
find_program(MAN man)
if(MAN)
  execute_process(COMMAND ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${PREFIX}/share/man/man6/contrail.6.gz
    OUTPUT_QUIET ERROR_VARIABLE warnings)
  if(warnings)
    message(FATAL_ERROR "the man page has warnings:\n${warnings}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
