# contrail-server: the HTTP API of docs/server.md on PostgreSQL, verifying
# runs on the headless game. It links the game and the headless session, never
# a front end or the renderer.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
find_package(OpenSSL REQUIRED)

# The schema's numbered migrations are compiled in, so a server always carries
# exactly the schema it was built with.
file(GLOB server_migrations CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/server/migrations/*.sql)
list(SORT server_migrations)
set(migrations_cpp ${CMAKE_BINARY_DIR}/generated/server/migrations_data.cpp)
add_custom_command(OUTPUT ${migrations_cpp}
  COMMAND ${CMAKE_COMMAND} -DOUT=${migrations_cpp} "-DFILES=${server_migrations}"
    -P ${CMAKE_SOURCE_DIR}/cmake/embed_migrations.cmake
  DEPENDS ${server_migrations} ${CMAKE_SOURCE_DIR}/cmake/embed_migrations.cmake
  COMMENT "Embedding the server's migrations"
  VERBATIM)

file(GLOB server_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/server/*.cpp)
list(REMOVE_ITEM server_srcs ${CMAKE_SOURCE_DIR}/src/server/main.cpp)
add_library(contrail_server_lib STATIC ${server_srcs} ${migrations_cpp})
set_source_files_properties(${migrations_cpp} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(contrail_server_lib PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(contrail_server_lib PUBLIC contrail_app PkgConfig::LIBPQ PkgConfig::HTTPLIB
  PkgConfig::ICU OpenSSL::Crypto Threads::Threads)

add_executable(contrail-server ${CMAKE_SOURCE_DIR}/src/server/main.cpp)
target_link_libraries(contrail-server PRIVATE contrail_server_lib)
