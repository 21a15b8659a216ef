# The browser build (WebAssembly + WebGL 2 with Emscripten), configured by
# scripts/web. Included twice from CMakeLists.txt: before the packages are
# looked for (CONTRAIL_WEB_STAGE "packages"), where it makes find_package
# find the libraries built for the web and the header-only ones, and once the
# targets exist ("program"), where it links the program for the page.
#
# Libraries: build/web-deps/ (scripts/web-deps, from Debian's sources) holds
# Bullet's collision and SQLite; glm, fmt, spdlog, nlohmann-json, CLI11 and
# stb are Debian's installed headers, seen through a folder of links so that
# the host's other headers stay out of the browser build.

if(CONTRAIL_WEB_STAGE STREQUAL "packages")
  set(CONTRAIL_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Libraries built for the web")
  if(NOT EXISTS "${CONTRAIL_WEB_DEPS}/lib/libBulletCollision.a")
    message(FATAL_ERROR "no web libraries in ${CONTRAIL_WEB_DEPS}: run scripts/web-deps (scripts/web does)")
  endif()
  set(CONTRAIL_DESKTOP OFF CACHE BOOL "" FORCE)
  set(CONTRAIL_TESTS OFF CACHE BOOL "" FORCE)
  set(CONTRAIL_BENCH OFF CACHE BOOL "" FORCE)

  set(web_include "${CMAKE_BINARY_DIR}/web-include")
  file(MAKE_DIRECTORY "${web_include}")
  foreach(dir glm fmt spdlog nlohmann CLI stb)
    if(NOT EXISTS "${web_include}/${dir}")
      file(CREATE_LINK "/usr/include/${dir}" "${web_include}/${dir}" SYMBOLIC)
    endif()
  endforeach()
  # find_path looks only inside Emscripten's own folders here.
  set(CONTRAIL_STB_INCLUDE_DIR "${web_include}/stb" CACHE PATH "" FORCE)

  # One small package file per header-only library.
  set(web_config "${CMAKE_BINARY_DIR}/web-config")
  function(contrail_web_package package target definitions)
    file(WRITE "${web_config}/${package}/${package}Config.cmake"
      "if(NOT TARGET ${target})\n"
      "  add_library(${target} INTERFACE IMPORTED)\n"
      "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${web_include}\"\n"
      "    INTERFACE_COMPILE_DEFINITIONS \"${definitions}\")\n"
      "endif()\n")
    set(${package}_DIR "${web_config}/${package}" CACHE PATH "" FORCE)
  endfunction()
  contrail_web_package(glm glm::glm "")
  contrail_web_package(fmt fmt::fmt "FMT_HEADER_ONLY")
  contrail_web_package(spdlog spdlog::spdlog "FMT_HEADER_ONLY;SPDLOG_FMT_EXTERNAL")
  contrail_web_package(nlohmann_json nlohmann_json::nlohmann_json "")
  contrail_web_package(CLI11 CLI11::CLI11 "")
  set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)

  # Bullet and SQLite are found by CMake's own modules from these answers.
  set(lib "${CONTRAIL_WEB_DEPS}/lib")
  set(BULLET_INCLUDE_DIR "${CONTRAIL_WEB_DEPS}/include/bullet" CACHE PATH "" FORCE)
  set(BULLET_COLLISION_LIBRARY "${lib}/libBulletCollision.a" CACHE FILEPATH "" FORCE)
  set(BULLET_MATH_LIBRARY "${lib}/libLinearMath.a" CACHE FILEPATH "" FORCE)
  # The game uses neither dynamics nor soft bodies; the module asks for both.
  set(BULLET_DYNAMICS_LIBRARY "${lib}/libLinearMath.a" CACHE FILEPATH "" FORCE)
  set(BULLET_SOFTBODY_LIBRARY "${lib}/libLinearMath.a" CACHE FILEPATH "" FORCE)
  set(SQLite3_INCLUDE_DIR "${CONTRAIL_WEB_DEPS}/include" CACHE PATH "" FORCE)
  set(SQLite3_LIBRARY "${lib}/libsqlite3.a" CACHE FILEPATH "" FORCE)
  link_directories("${lib}")

  # The code's optimisation, chosen by measuring the headless page's 600 s
  # run, the first frame and the download (docs/performance.md); the
  # libraries of build/web-deps keep theirs.
  set(CONTRAIL_WEB_OPT "-O3" CACHE STRING "Optimisation of the browser build's own code (-O2, -O3, -Os)")
  add_compile_options(${CONTRAIL_WEB_OPT})
  add_link_options(${CONTRAIL_WEB_OPT})
  option(CONTRAIL_WEB_SIMD "WebAssembly SIMD in the browser build's own code" OFF)
  if(CONTRAIL_WEB_SIMD)
    add_compile_options(-msimd128)
    add_link_options(-msimd128)
  endif()
  # C++ exceptions are part of the game's error handling (bad data, bad
  # scripts): the browser's own exception handling keeps them cheap.
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
  # Clang warns that the std::experimental coroutine traits are deprecated.
  add_compile_options(-Wno-deprecated-experimental-coroutine)
  # GCC's warning options that clang does not know (the unity build's).
  add_compile_options(-Wno-unknown-warning-option)

elseif(CONTRAIL_WEB_STAGE STREQUAL "program")
  # The page's front end (its backends and its runner) over the shared
  # renderer, whose OpenGL table is WebGL 2 here (WebGL 2 is OpenGL ES 3.0: see
  # src/render/gl_webgl.h and src/render/glsl_dialect.h).
  contrail_library(contrail_web web)
  target_link_libraries(contrail_web PUBLIC contrail_render contrail_app)
  target_link_libraries(contrail PRIVATE contrail_web)
  target_compile_definitions(contrail PRIVATE CONTRAIL_WEB=1)

  # Code that runs once, at start-up, is made for size (a tenth of the
  # download, and no slower a start by measurement): the command line parser
  # (CLI11, with its iostreams), the headless script's reader, the scene
  # data's reader, the builders of the scene and its screens; and what runs
  # now and then, not each frame: the preferences' files, the score store
  # over SQLite, the game services' screens, analytics, adverts and the online
  # service's requests.
  file(GLOB web_cold_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/app/command_line.cpp ${CMAKE_SOURCE_DIR}/src/app/script.cpp
    ${CMAKE_SOURCE_DIR}/src/app/online_*.cpp ${CMAKE_SOURCE_DIR}/src/engine/preferences*.cpp
    ${CMAKE_SOURCE_DIR}/src/sdk/game_services_store*.cpp ${CMAKE_SOURCE_DIR}/src/sdk/local_game_services.cpp
    ${CMAKE_SOURCE_DIR}/src/sdk/analytics_log.cpp ${CMAKE_SOURCE_DIR}/src/sdk/simulated_ad_network.cpp
    ${CMAKE_SOURCE_DIR}/src/sdk/pending_reports.cpp
    ${CMAKE_SOURCE_DIR}/src/content/build_ui*.cpp ${CMAKE_SOURCE_DIR}/src/content/build_comfort_ui.cpp
    ${CMAKE_SOURCE_DIR}/src/content/scene_builder.cpp ${CMAKE_SOURCE_DIR}/src/content/scene_data*.cpp
    ${CMAKE_SOURCE_DIR}/src/content/data_reader.cpp ${CMAKE_SOURCE_DIR}/src/content/licence_notices.cpp)
  set_source_files_properties(${web_cold_sources} PROPERTIES COMPILE_OPTIONS "-Oz" SKIP_UNITY_BUILD_INCLUSION ON)

  set_target_properties(contrail PROPERTIES SUFFIX ".js")
  target_link_options(contrail PRIVATE
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/game/assets"
    # Of docs/ the game needs only its policy pages (not the screenshots).
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/docs/privacy.html@/game/docs/privacy.html"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/docs/terms.html@/game/docs/terms.html"
    -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS']")
endif()
