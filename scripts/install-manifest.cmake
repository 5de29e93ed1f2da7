# Run twice by `cmake --install`: before the files are installed it notes which
# of the installation's directories (and of the prefix's own) are not there
# yet; after them it writes the manifest, share/palvern/install-manifest.txt,
# which scripts/uninstall.cmake reads. Each line is one of
#
#   f SIZE SHA256 PATH    a file, with its size and checksum as installed
#   l TARGET PATH         a symbolic link and what it points to
#   d PATH                a directory the installation made
#
# PATH without DESTDIR, always last. The manifest is made 0644 whatever the
# umask, and appears whole: it is written where only this user can open it
# and then renamed into place.
set(palvern_root "$ENV{DESTDIR}")
if(NOT DEFINED palvern_manifest_name)
  set(palvern_new_dirs "")
  # The prefix itself and its parents, outermost first, then the installation's own.
  set(candidates "")
  set(dir "${CMAKE_INSTALL_PREFIX}")
  while(NOT dir STREQUAL "/" AND NOT dir STREQUAL "")
    list(PREPEND candidates "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  foreach(sub IN LISTS palvern_installed_dirs)
    list(APPEND candidates "${CMAKE_INSTALL_PREFIX}/${sub}")
  endforeach()
  foreach(dir IN LISTS candidates)
    if(NOT IS_DIRECTORY "${palvern_root}${dir}")
      list(APPEND palvern_new_dirs "${dir}")
    endif()
  endforeach()
else()
  set(manifest "${palvern_root}${CMAKE_INSTALL_PREFIX}/${palvern_manifest_name}")
  set(text "")
  # CMake notes the installed files by their paths without DESTDIR.
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    set(installed "${palvern_root}${file}")
    if(IS_SYMLINK "${installed}")
      file(READ_SYMLINK "${installed}" target)
      string(APPEND text "l ${target} ${file}\n")
    else()
      file(SIZE "${installed}" size)
      file(SHA256 "${installed}" sum)
      string(APPEND text "f ${size} ${sum} ${file}\n")
    endif()
  endforeach()
  foreach(dir IN LISTS palvern_new_dirs)
    string(APPEND text "d ${dir}\n")
  endforeach()
  message(STATUS "Manifest: ${manifest}")
  # The shell's umask and noclobber make the new file this user's alone
  # from the moment it exists, whatever the umask of the installation.
  set(written "${manifest}.new")
  file(REMOVE "${written}")
  execute_process(COMMAND sh -c "umask 077 && set -C && printf '%s' \"$1\" > \"$2\"" sh "${text}" "${written}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "install: cannot write ${written}")
  endif()
  file(CHMOD "${written}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME "${written}" "${manifest}")
endif()
