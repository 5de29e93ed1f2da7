# `make uninstall`: removes what the manifest of an installation lists, and
# then the directories that installation made, where they are empty.
#
#   cmake -DMANIFEST=PATH [-DDESTDIR=DIR] -P uninstall.cmake
#
# A line that is not an absolute path without ".." is refused, so that a
# damaged manifest cannot reach outside what was installed.
if(NOT MANIFEST)
  message(FATAL_ERROR "uninstall: no MANIFEST given")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: ${MANIFEST} is not there: nothing is installed at this PREFIX and DESTDIR")
endif()
file(STRINGS "${MANIFEST}" lines)
set(files "")
set(dirs "")
foreach(line IN LISTS lines)
  if(line MATCHES "(^|/)\\.\\.(/|$)" OR NOT line MATCHES "^([fd]) (/.*)$")
    message(FATAL_ERROR "uninstall: ${MANIFEST} has a line that names no installed path: ${line}")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "f")
    list(APPEND files "${DESTDIR}${CMAKE_MATCH_2}")
  else()
    list(PREPEND dirs "${DESTDIR}${CMAKE_MATCH_2}")  # innermost first
  endif()
endforeach()
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
foreach(dir IN LISTS dirs)
  if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(left)
      message(STATUS "Keeping ${dir}: it holds files the installation did not put there")
    else()
      file(REMOVE_RECURSE "${dir}")
    endif()
  endif()
endforeach()
