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
# were made by it). Only plain relative names are read back from that file.
set(quorril_listed_before)
if(EXISTS "${quorril_root}/${quorril_manifest}")
  file(STRINGS "${quorril_root}/${quorril_manifest}" lines)
  foreach(line IN LISTS lines)
    if(line STREQUAL "./" OR (line MATCHES "^[A-Za-z0-9_+-][A-Za-z0-9._+/-]*$" AND NOT "/${line}/" MATCHES "/\\.\\.?/"))
      list(APPEND quorril_listed_before "${line}")
    endif()
  endforeach()
endif()

# A file of the install's own making (the list, the desktop entry): written in a temporary folder,
# never in the build folder, which may be another user's, then installed from there like the
# others (with their permissions, whatever the umask).
function(quorril_install_text name destination text)
  execute_process(COMMAND mktemp -d -t quorril-install.XXXXXX
    OUTPUT_VARIABLE staging OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT IS_DIRECTORY "${staging}")
    message(FATAL_ERROR "No temporary folder to write ${name} in.")
  endif()
  file(WRITE "${staging}/${name}" "${text}")
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${staging}/${name}")
  file(REMOVE_RECURSE "${staging}")
  # What file(INSTALL) noted down, for the caller's scope.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# The list `make uninstall` reads, kept in the prefix: it needs no build folder. Relative names;
# a folder this install made ends in "/".
macro(quorril_write_list)
  list(REMOVE_DUPLICATES quorril_listed)
  list(SORT quorril_listed)
  list(JOIN quorril_listed "\n" quorril_list_text)
  get_filename_component(quorril_manifest_name "${quorril_manifest}" NAME)
  get_filename_component(quorril_manifest_dir "${quorril_manifest}" DIRECTORY)
  quorril_install_text("${quorril_manifest_name}" "${CMAKE_INSTALL_PREFIX}/${quorril_manifest_dir}" "${quorril_list_text}\n")
endmacro()

set(quorril_listed "${quorril_manifest}" ${quorril_install_files} ${quorril_made_dirs} ${quorril_listed_before})
quorril_write_list()
