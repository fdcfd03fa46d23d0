# Run by `cmake --install` before anything is copied. Notes which of the folders the install
# writes into are not there yet: uninstalling removes those alone, and each only once empty.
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
