# Release packages, made by cpack (or the "package" target) from the install
# rules: on Windows builds the installer and the zip of korvix.scr.
# scripts/release runs it.

if(NOT WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME korvix)
set(CPACK_PACKAGE_VENDOR "Korvix Works")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "An endless motor race as a screen saver")
set(CPACK_PACKAGE_HOMEPAGE_URL "")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
# Per-generator settings (file names, the installer's values) are made at
# package time by this file.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/CPackOptions.cmake")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES OFF)

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/README" DESTINATION .)

if(WIN32)
  install(TARGETS korvix RUNTIME DESTINATION .)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_FILE_NAME "korvix-${PROJECT_VERSION}-win64")
  set(CPACK_GENERATOR NSIS ZIP)
  # Our own installer script (cmake/nsis/NSIS.template.in) replaces CPack's.
  set(CPACK_MODULE_PATH "${PROJECT_SOURCE_DIR}/cmake/nsis")
  set(CPACK_KORVIX_INSTALLER_ICON "${KORVIX_ASSETS_DIR}/window.ico")
  set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/nsis/StageInstallerFiles.cmake")
endif()

include(CPack)
