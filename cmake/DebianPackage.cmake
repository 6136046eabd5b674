# The Debian package of the native program: korvix_<version>_<arch>.deb,
# depending on what the program links (dpkg-shlibdeps), with the copyright
# and changelog files lintian asks for (a native package: its version has no
# Debian revision, so its changelog is changelog.gz).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvix Works <releases@korvix.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver, fonts-ipafont-gothic")
# On Wayland an idle daemon starts it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "swayidle")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The long description, under the summary, in lines of under 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvix stages an endless motor race: twenty-two cars from eleven teams\n"
    "run 50-lap races past a fixed track-side camera, with a race clock, a\n"
    "lap banner and a timing tower. It runs as an XScreenSaver hack, and on\n"
    "Wayland desks (sway, river, Hyprland and others with the layer shell)\n"
    "under an idle daemon such as swayidle.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})

set(KORVIX_DEBIAN_DIR "${PROJECT_BINARY_DIR}/debian")
# The changelog entry of this version, dated at configure time (or at
# SOURCE_DATE_EPOCH, for a reproducible build).
string(TIMESTAMP KORVIX_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in" "${KORVIX_DEBIAN_DIR}/changelog" @ONLY)
execute_process(
  COMMAND gzip -9nc changelog
  WORKING_DIRECTORY "${KORVIX_DEBIAN_DIR}"
  OUTPUT_FILE "${KORVIX_DEBIAN_DIR}/changelog.gz"
  RESULT_VARIABLE KORVIX_GZIP_RESULT)
if(NOT KORVIX_GZIP_RESULT EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the Debian changelog")
endif()
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" KORVIX_LICENSE_TEXT)
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in" "${KORVIX_DEBIAN_DIR}/copyright" @ONLY)

install(FILES "${KORVIX_DEBIAN_DIR}/copyright" "${KORVIX_DEBIAN_DIR}/changelog.gz"
              "${PROJECT_SOURCE_DIR}/packaging/debian/README"
        DESTINATION share/doc/korvix)
