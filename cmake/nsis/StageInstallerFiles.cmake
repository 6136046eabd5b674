# Run by cpack after it staged the installed files: adds what only the
# installer's own build needs, under names the installer script expects.
if(CPACK_GENERATOR STREQUAL "NSIS")
  file(COPY_FILE "${CPACK_KORVIX_INSTALLER_ICON}" "${CPACK_TEMPORARY_DIRECTORY}/setup.ico")
  if(CPACK_KORVIX_SIGN)
    file(COPY_FILE "${CPACK_KORVIX_SIGN_TOOL}" "${CPACK_TEMPORARY_DIRECTORY}/sign-file")
  endif()
endif()
