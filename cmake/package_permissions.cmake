# Run by CPack once the package's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# the folders CPack makes itself follow the umask of whoever builds, so every
# folder is set to 0755 here, for the same package under any umask.
file(GLOB_RECURSE dirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND dirs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(d ${dirs})
  if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
    file(CHMOD "${d}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
