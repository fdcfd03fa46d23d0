# Run by `cmake --install` before anything is copied. Notes which of the folders the install
# writes into are not there yet: uninstalling removes those alone, and each only once empty. Then
# leaves the list of all that the install is about to put under the prefix there, first of all:
# an install that fails or is stopped halfway is taken away by `make uninstall` all the same.
set(quorril_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(quorril_made_dirs)
# The prefix itself ("./"), when it is new too: a first install in ~/.local of a fresh account.
if(NOT IS_DIRECTORY "${quorril_root}")
  list(APPEND quorril_made_dirs "./")
endif()
foreach(dir IN LISTS quorril_install_dirs)
  while(dir AND NOT IS_DIRECTORY "${quorril_root}/${dir}")
    list(APPEND quorril_made_dirs "${dir}/")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()

# An install over an earlier one: what that one listed is still to be taken away (its folders
# were made by it). Only plain relative names are read back from that file (file(STRINGS) takes
# CRLF line ends too).
set(quorril_listed_before)
if(EXISTS "${quorril_root}/${quorril_manifest}")
  file(STRINGS "${quorril_root}/${quorril_manifest}" lines)
  foreach(line IN LISTS lines)
    if(line STREQUAL "./" OR (line MATCHES "^[A-Za-z0-9_+-][A-Za-z0-9._+/-]*$" AND NOT "/${line}/" MATCHES "/\\.\\.?/"))
      list(APPEND quorril_listed_before "${line}")
    endif()
  endforeach()
endif()

# A file of the install's own making (the list, the desktop entry), at NAME under the prefix:
# written under a temporary name in its own folder, then renamed over the old one, so that the
# name holds a whole file, the old or the new, however the install stops. Nothing is written into
# the build folder (it may be another user's), nor into a temporary folder elsewhere. Every user
# can read it, whatever the umask, as CMake installs the others; and the folders this install made
# are open to every user too, as CMake's own are.
function(quorril_write_file name text)
  set(path "${quorril_root}/${name}")
  get_filename_component(dir "${path}" DIRECTORY)
  get_filename_component(base "${path}" NAME)
  file(MAKE_DIRECTORY "${dir}")
  foreach(made IN LISTS quorril_made_dirs)
    if(IS_DIRECTORY "${quorril_root}/${made}" AND NOT IS_SYMLINK "${quorril_root}/${made}")
      file(CHMOD "${quorril_root}/${made}" PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  # Hidden, and not ending in .desktop: no desktop reads it meanwhile; `make uninstall` takes away
  # one that a stopped install left.
  string(RANDOM LENGTH 8 ALPHABET "abcdefghijklmnopqrstuvwxyz0123456789" tag)
  set(temporary "${dir}/.${base}.${tag}")
  message(STATUS "Installing: ${path}")
  file(WRITE "${temporary}" "${text}")
  # A write that fails (a full disk) may leave a short file and no error: it replaces nothing.
  file(READ "${temporary}" written)
  if(NOT written STREQUAL text)
    file(REMOVE "${temporary}")
    message(FATAL_ERROR "${path} could not be written (is the disk full?).")
  endif()
  file(CHMOD "${temporary}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME "${temporary}" "${path}")
endfunction()

# The list `make uninstall` reads, kept in the prefix: it needs no build folder. Relative names;
# a folder this install made ends in "/".
macro(quorril_write_list)
  list(REMOVE_DUPLICATES quorril_listed)
  list(SORT quorril_listed)
  list(JOIN quorril_listed "\n" quorril_list_text)
  quorril_write_file("${quorril_manifest}" "${quorril_list_text}\n")
endmacro()

set(quorril_listed "${quorril_manifest}" ${quorril_install_files} ${quorril_made_dirs} ${quorril_listed_before})
quorril_write_list()
