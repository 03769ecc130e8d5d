# Writes the desktop entry at install time, when the prefix is known (cmake --install
# --prefix). Set before: TARNHOLM_DESKTOP_TEMPLATE, TARNHOLM_DESKTOP_OUTPUT.
set(exec "${CMAKE_INSTALL_PREFIX}/bin/tarnholm")
set(TARNHOLM_DESKTOP_PATH "${CMAKE_INSTALL_PREFIX}/share/tarnholm")
# Exec is a command line: field codes start with %, and quotes, back quotes, dollars and
# backslashes need escapes of their own. Prefixes with those are refused; one with spaces is
# quoted.
if(exec MATCHES "[%\"`$\\\\\n]")
  message(FATAL_ERROR "The desktop entry cannot name this prefix: ${CMAKE_INSTALL_PREFIX}")
endif()
if(exec MATCHES " ")
  set(exec "\"${exec}\"")
endif()
set(TARNHOLM_DESKTOP_EXEC "${exec}")
configure_file("${TARNHOLM_DESKTOP_TEMPLATE}" "${TARNHOLM_DESKTOP_OUTPUT}" @ONLY)
