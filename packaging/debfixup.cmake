# Run by CPack after it has made the packages: puts right, in each .deb, two things its DEB
# writer gets wrong here, and packs it again with dpkg-deb.
# - Installed-Size as dpkg counts it (each file's size in KiB rounded up, 1 KiB for each folder
#   and link). CPack's count follows links, so the program's link in bin/ counts the program
#   twice, and takes 4 KiB for each folder.
# - No maintainer scripts that only run ldconfig: CPack adds them for any library under
#   /usr/lib, but ours lies in /usr/lib/kwillo/, outside the linker's path, and dpkg's trigger
#   serves the libraries inside it.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
  endif()

  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  set(kib 0)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    if(IS_SYMLINK "${tree}/${entry}" OR IS_DIRECTORY "${tree}/${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${tree}/${entry}" bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()
  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")

  foreach(script postinst postrm)
    if(EXISTS "${tree}/DEBIAN/${script}")
      file(STRINGS "${tree}/DEBIAN/${script}" lines)
      list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|[ \t]*ldconfig|fi|)$")
      if(NOT lines)
        file(REMOVE "${tree}/DEBIAN/${script}")
      endif()
    endif()
  endforeach()

  # dpkg-deb wants these two as a package has them, whatever the umask made of them.
  file(CHMOD "${tree}" "${tree}/DEBIAN" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE "${tree}")
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not pack ${deb} again")
  endif()
  message(STATUS "Installed-Size of ${deb}: ${kib} KiB")
endforeach()
