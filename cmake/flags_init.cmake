# What a new build folder starts with, read after CMake's own defaults for the
# compiler (CMAKE_USER_MAKE_RULES_OVERRIDE): a build type or flags given on the
# command line (-DCMAKE_BUILD_TYPE=..., -DCMAKE_CXX_FLAGS_RELEASE=...) or
# edited in the cache win.
#
# No build type given: a release build, as scripts/configure makes.
set(CMAKE_BUILD_TYPE_INIT Release)
# -O2 rather than -O3 for release: as fast here, and free of GCC 12's false
# -Wrestrict/-Wstringop-overflow warnings about inlined string copies.
# The flags every build needs whatever its type (-ffp-contract=off for the
# same game on every compiler, the browser's included; the warnings) are set in
# CMakeLists.txt, not here.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
