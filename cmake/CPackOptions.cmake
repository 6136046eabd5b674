# Read by cpack once per generator, with CPACK_GENERATOR set to it.

if(CPACK_GENERATOR STREQUAL "NSIS")
  # Values reach the installer script as quoted NSIS strings. NSIS expands
  # "$" (variables, ${defines}, $%ENV%) even inside quotes and has no escape
  # for all of them, so a value with "$", a quote or a line break is refused
  # rather than let it steer the script.
  function(korvix_nsis_value name value)
    if(value MATCHES "[$\"`\r\n]" OR value STREQUAL "")
      message(FATAL_ERROR "The installer cannot take ${name} \"${value}\": "
                          "it is empty or holds $, a quote or a line break.")
    endif()
    set(CPACK_KORVIX_NSIS_${name} "${value}" PARENT_SCOPE)
  endfunction()

  if(NOT CPACK_PACKAGE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "The installer needs a version of three numbers, not \"${CPACK_PACKAGE_VERSION}\".")
  endif()
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
  # makensis runs in the folder of the script, beside the staged files: the
  # script names them relative to it, so no path of this machine reaches it.
  if(NOT CPACK_PACKAGE_FILE_NAME MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "The installer cannot be named \"${CPACK_PACKAGE_FILE_NAME}\".")
  endif()
  korvix_nsis_value(STAGE "${CPACK_PACKAGE_FILE_NAME}")
  korvix_nsis_value(OUTFILE "${CPACK_PACKAGE_FILE_NAME}.exe")
  korvix_nsis_value(VERSION "${CPACK_PACKAGE_VERSION}")
  korvix_nsis_value(FILE_VERSION "${CPACK_PACKAGE_VERSION}.0")
  korvix_nsis_value(PUBLISHER "${CPACK_PACKAGE_VENDOR}")
  # scripts/release --sign: the uninstaller is signed as makensis writes it,
  # by scripts/sign-file staged beside the files (StageInstallerFiles.cmake),
  # which takes the key from its environment, not from the script.
  if(CPACK_KORVIX_SIGN)
    set(CPACK_KORVIX_NSIS_SIGN 1)
  else()
    set(CPACK_KORVIX_NSIS_SIGN 0)
  endif()
endif()
