# Release packages, made by cpack (or the "package" target) from the install
# rules: on Windows builds the installer and the zip of korvix.scr; on Linux
# builds that have the native program, its Debian package.
# scripts/release runs it.

if(WIN32)
  set(KORVIX_PACKAGES windows)
elseif(TARGET korvix)
  set(KORVIX_PACKAGES debian)
else()
  return()
endif()

set(CPACK_PACKAGE_NAME korvix)
set(CPACK_PACKAGE_VENDOR "Korvix Works")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "endless motor race screen saver")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
# Per-generator settings (file names, the installer's values) are made at
# package time by this file.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/CPackOptions.cmake")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

if(KORVIX_PACKAGES STREQUAL "windows")
  # korvix.scr as it was built, byte for byte: the zip and the installer
  # ship the same file the tests run.
  set(CPACK_STRIP_FILES OFF)
  install(TARGETS korvix RUNTIME DESTINATION .)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/packaging/README" DESTINATION .)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_FILE_NAME "korvix-${PROJECT_VERSION}-win64")
  set(CPACK_GENERATOR NSIS ZIP)
  # Our own installer script (cmake/nsis/NSIS.template.in) replaces CPack's.
  set(CPACK_MODULE_PATH "${PROJECT_SOURCE_DIR}/cmake/nsis")
  set(CPACK_KORVIX_INSTALLER_ICON "${KORVIX_ASSETS_DIR}/window.ico")
  set(CPACK_KORVIX_SIGN_TOOL "${PROJECT_SOURCE_DIR}/scripts/sign-file")
  set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/nsis/StageInstallerFiles.cmake"
                              "${PROJECT_SOURCE_DIR}/cmake/SetPackageFileModesAndTimes.cmake")
else()
  # The native program's own CMakeLists installs the hack (libexec/xscreensaver)
  # and its XScreenSaver description (share/xscreensaver/config); this adds the
  # documents Debian asks for and makes the package.
  include(cmake/DebianPackage.cmake)
  set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/SetPackageFileModesAndTimes.cmake")
endif()

include(CPack)
