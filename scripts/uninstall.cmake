# `make uninstall`: removes what the manifest of an installation lists, where
# it is still what was installed, and then the directories that installation
# made, where they are empty.
#
#   cmake -DMANIFEST=PATH [-DDESTDIR=DIR] -P uninstall.cmake
#
# MANIFEST is DESTDIR, the prefix, then share/palvern/install-manifest.txt
# (scripts/install-manifest.cmake writes it). Uninstalling is often done as
# root, so the manifest is believed only when it belongs to the user who
# uninstalls (or to root) and nobody else may write it, and only when every
# line names a path under the prefix (a directory: the prefix or one of its
# parents) without "." or "..": otherwise nothing is removed. A file goes
# only while its size and checksum are those noted at installation, a link
# only while it points where it did; anything else is kept and named.
if(NOT MANIFEST)
  message(FATAL_ERROR "uninstall: no MANIFEST given")
endif()
if(NOT EXISTS "${MANIFEST}" AND NOT IS_SYMLINK "${MANIFEST}")
  message(FATAL_ERROR "uninstall: ${MANIFEST} is not there: nothing is installed at this PREFIX and DESTDIR")
endif()

function(refuse why)
  message(FATAL_ERROR "uninstall: ${MANIFEST} ${why}; nothing was removed")
endfunction()

# PATH with each run of slashes made one and no slash at the end.
function(plain_form path out)
  string(REGEX REPLACE "/+" "/" path "${path}")
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# What stat calls the entry: "regular file", "directory", "fifo" and so on;
# empty when there is none.
function(entry_type path out)
  execute_process(COMMAND stat -c %F -- "${path}" OUTPUT_VARIABLE type ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${type}" PARENT_SCOPE)
endfunction()

# ---- which prefix the manifest is of
string(LENGTH "${DESTDIR}" root_length)
string(SUBSTRING "${MANIFEST}" 0 ${root_length} root)
set(manifest_name "/share/palvern/install-manifest.txt")
if(NOT root STREQUAL "${DESTDIR}" OR NOT MANIFEST MATCHES "${manifest_name}$")
  refuse("is not the manifest of an installation under DESTDIR")
endif()
string(SUBSTRING "${MANIFEST}" ${root_length} -1 prefix)
string(REGEX REPLACE "${manifest_name}$" "" prefix "${prefix}")
plain_form("${prefix}" prefix)
if(prefix STREQUAL "/")
  set(prefix "")
endif()

# ---- whose the manifest is
execute_process(COMMAND id -u OUTPUT_VARIABLE me OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND stat -c "%u %A" -- "${MANIFEST}" OUTPUT_VARIABLE owner_mode ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT owner_mode MATCHES "^([0-9]+) -...(...)(...)$")
  refuse("is not a plain file")
endif()
set(owner "${CMAKE_MATCH_1}")
set(group_mode "${CMAKE_MATCH_2}")
set(other_mode "${CMAKE_MATCH_3}")
if(NOT owner STREQUAL "0" AND NOT owner STREQUAL "${me}")
  refuse("belongs to another user")
endif()
if(group_mode MATCHES "^.w" OR other_mode MATCHES "^.w")
  refuse("may be written by other users")
endif()

# ---- every line, before anything is removed
file(STRINGS "${MANIFEST}" lines)
set(entries "")
foreach(line IN LISTS lines)
  if(line MATCHES "^f [0-9]+ ([0-9a-f]+) (/.*)$")
    string(LENGTH "${CMAKE_MATCH_1}" sum_length)
    set(path "${CMAKE_MATCH_2}")
    set(ok_kind "file")
    if(NOT sum_length EQUAL 64)  # a SHA-256
      set(ok_kind "")
    endif()
  elseif(line MATCHES "^l ([^ ]+) (/.*)$")
    set(path "${CMAKE_MATCH_2}")
    set(ok_kind "file")
  elseif(line MATCHES "^d (/.*)$")
    set(path "${CMAKE_MATCH_1}")
    set(ok_kind "directory")
  else()
    set(ok_kind "")
  endif()
  if(ok_kind STREQUAL "" OR path MATCHES "(^|/)\\.\\.?(/|$)")
    refuse("has a line that names no installed path: ${line}")
  endif()
  plain_form("${path}" path)
  string(FIND "${path}/" "${prefix}/" under)
  string(FIND "${prefix}/" "${path}/" above)
  if(NOT (under EQUAL 0 AND NOT path STREQUAL prefix) AND NOT (ok_kind STREQUAL "directory" AND above EQUAL 0))
    refuse("names a path outside the prefix ${prefix}/: ${line}")
  endif()
  list(APPEND entries "${line}")
endforeach()

# ---- the files and links
function(keep file why)
  message(NOTICE "uninstall: keeping ${file}: ${why}")
endfunction()

function(remove_file file size sum)
  entry_type("${file}" type)
  if(type STREQUAL "")
    return()
  endif()
  if(NOT type MATCHES "^regular (empty )?file$")
    keep("${file}" "it is no longer the file installed there")
    return()
  endif()
  file(SIZE "${file}" now)
  if(NOT now EQUAL size)
    keep("${file}" "it changed after it was installed")
    return()
  endif()
  file(SHA256 "${file}" now)
  if(NOT now STREQUAL sum)
    keep("${file}" "it changed after it was installed")
    return()
  endif()
  message(STATUS "Removing ${file}")
  file(REMOVE "${file}")
endfunction()

function(remove_link file target)
  if(NOT IS_SYMLINK "${file}")
    if(EXISTS "${file}")
      keep("${file}" "it is no longer the link installed there")
    endif()
    return()
  endif()
  file(READ_SYMLINK "${file}" now)
  if(NOT now STREQUAL target)
    keep("${file}" "it points elsewhere than when it was installed")
    return()
  endif()
  message(STATUS "Removing ${file}")
  file(REMOVE "${file}")
endfunction()

set(dirs "")
foreach(line IN LISTS entries)
  if(line MATCHES "^f ([0-9]+) ([0-9a-f]+) (/.*)$")
    set(size "${CMAKE_MATCH_1}")
    set(sum "${CMAKE_MATCH_2}")
    plain_form("${CMAKE_MATCH_3}" path)
    remove_file("${DESTDIR}${path}" "${size}" "${sum}")
  elseif(line MATCHES "^l ([^ ]+) (/.*)$")
    set(target "${CMAKE_MATCH_1}")
    plain_form("${CMAKE_MATCH_2}" path)
    remove_link("${DESTDIR}${path}" "${target}")
  elseif(line MATCHES "^d (/.*)$")
    plain_form("${CMAKE_MATCH_1}" path)
    list(PREPEND dirs "${DESTDIR}${path}")  # innermost first
  endif()
endforeach()
file(REMOVE "${MANIFEST}")

# ---- the directories, each only while it is empty (rmdir never removes more)
foreach(dir IN LISTS dirs)
  entry_type("${dir}" type)
  if(type STREQUAL "directory")
    execute_process(COMMAND rmdir -- "${dir}" RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      message(STATUS "Keeping ${dir}: it holds files the installation did not put there")
    endif()
  endif()
endforeach()
