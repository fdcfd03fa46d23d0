# Run by `cmake --install` after the program, its plug-in and its icons are in place.

# The desktop entry names the program by its full path, so that it starts from the menu whether
# or not the prefix's bin folder is on the session's PATH. An argument with a character the
# entry's Exec key reserves is quoted, as that key's rules say.
set(exec "${CMAKE_INSTALL_PREFIX}/${quorril_bindir}/quorril")
if(exec MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The prefix holds a line break or a tab: no desktop entry can name a program there.")
endif()
string(REPLACE "%" "%%" exec "${exec}")
if(NOT exec MATCHES "^[A-Za-z0-9/._+%-]+$")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  foreach(c "\"" "`" "$")
    string(REPLACE "${c}" "\\${c}" exec "${exec}")
  endforeach()
  set(exec "\"${exec}\"")
  # The value of the key is a string: its backslashes are escaped once more.
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
set(QUORRIL_EXEC "${exec}")
file(READ "${quorril_desktop_template}" template)
string(CONFIGURE "${template}" entry @ONLY)
quorril_write_file(share/applications/quorril.desktop "${entry}")

# The list written first names what went under the prefix; should the install have put anything
# else there, it is written again with that too.
set(listed_first "${quorril_list_text}")
string(LENGTH "${quorril_root}/" root_length)
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  string(FIND "${file}" "${quorril_root}/" at)
  if(at EQUAL 0)
    string(SUBSTRING "${file}" ${root_length} -1 relative)
    list(APPEND quorril_listed "${relative}")
  endif()
endforeach()
list(REMOVE_DUPLICATES quorril_listed)
list(SORT quorril_listed)
list(JOIN quorril_listed "\n" text)
if(NOT text STREQUAL listed_first)
  quorril_write_list()
endif()

# The desktop sees new icons by the theme folder's time. A cache that is there already is brought
# up to date, so that it hides nothing; none is made where there was none. Without the tools,
# or when they fail, the desktop finds the icons all the same.
if("$ENV{DESTDIR}" STREQUAL "")
  set(theme "${quorril_root}/share/icons/hicolor")
  execute_process(COMMAND touch -c "${theme}" RESULT_VARIABLE ignored ERROR_QUIET)
  find_program(quorril_icon_cache NAMES gtk-update-icon-cache gtk4-update-icon-cache)
  if(quorril_icon_cache AND EXISTS "${theme}/icon-theme.cache")
    execute_process(COMMAND "${quorril_icon_cache}" -q -t -f "${theme}" RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
  endif()
  find_program(quorril_desktop_database update-desktop-database)
  if(quorril_desktop_database AND EXISTS "${quorril_root}/share/applications/mimeinfo.cache")
    execute_process(COMMAND "${quorril_desktop_database}" -q "${quorril_root}/share/applications"
      RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
