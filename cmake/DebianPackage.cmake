# The Debian package of the native program: korvix_<version>_<arch>.deb,
# laid out as Debian's own XScreenSaver hacks are: the hack and its
# description, a manual page in section 6, a .desktop entry among the screen
# savers, and the machine-readable copyright, changelog and README.Debian in
# its documents (a native package: its version has no Debian revision, so its
# changelog is changelog.gz).

include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvix Works <packages@korvix-works.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps adds every library the program links. What it cannot see,
# a library or a program used at run time without linking it, is listed here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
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
set(KORVIX_HACK_DIR "${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver")

# Stripped as dh_strip strips a program: the compilers' notes go too.
install(CODE "execute_process(
  COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KORVIX_HACK_DIR}/$<TARGET_FILE_NAME:korvix>\"
  RESULT_VARIABLE korvix_objcopy_result)
if(NOT korvix_objcopy_result EQUAL 0)
  message(FATAL_ERROR \"objcopy could not strip the program's notes\")
endif()")

# Reads `file` (from then on a configure dependency) and sets the variables
# named after `regex`, in order, to its groups; fails saying `problem` where
# the text does not match.
function(korvix_read_groups file regex problem)
  file(READ "${file}" text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${file} ${problem}")
  endif()
  set(group 0)
  foreach(name IN LISTS ARGN)
    math(EXPR group "${group} + 1")
    set(${name} "${CMAKE_MATCH_${group}}" PARENT_SCOPE)
  endforeach()
endfunction()

function(korvix_gzip source output)
  execute_process(
    COMMAND gzip -9nc "${source}"
    OUTPUT_FILE "${output}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()

# The changelog entry and the manual page of this version, dated at configure
# time (or at SOURCE_DATE_EPOCH, for a reproducible build).
string(TIMESTAMP KORVIX_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP KORVIX_MANUAL_DATE "%Y-%m-%d" UTC)
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in" "${KORVIX_DEBIAN_DIR}/changelog" @ONLY)
korvix_gzip("${KORVIX_DEBIAN_DIR}/changelog" "${KORVIX_DEBIAN_DIR}/changelog.gz")
configure_file("${PROJECT_SOURCE_DIR}/packaging/korvix.6.in" "${KORVIX_DEBIAN_DIR}/korvix.6" @ONLY)
korvix_gzip("${KORVIX_DEBIAN_DIR}/korvix.6" "${KORVIX_DEBIAN_DIR}/korvix.6.gz")

# The copyright file in Debian's machine-readable format, from LICENSE: its
# copyright line, and its terms as the Expat licence's text.
korvix_read_groups("${PROJECT_SOURCE_DIR}/LICENSE"
  "Copyright \\(c\\) ([^\n]+)\n+(Permission is hereby granted.*)$"
  "is not the MIT licence with one copyright line" KORVIX_COPYRIGHT KORVIX_LICENSE_BODY)
string(STRIP "${KORVIX_LICENSE_BODY}" KORVIX_LICENSE_BODY)
string(REPLACE "\n\n" "\n.\n" KORVIX_LICENSE_BODY "${KORVIX_LICENSE_BODY}")
string(REPLACE "\n" "\n " KORVIX_LICENSE_BODY " ${KORVIX_LICENSE_BODY}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in" "${KORVIX_DEBIAN_DIR}/copyright" @ONLY)

# The screen-saver entry says what the hack description says, on one line,
# as xscreensaver-data's entries do.
korvix_read_groups("${PROJECT_SOURCE_DIR}/src/platform/x11/korvix.xml"
  "_label=\"([^\"]+)\".*<_description>(.*)</_description>"
  "has no label or no description" KORVIX_HACK_LABEL KORVIX_HACK_COMMENT)
string(REGEX REPLACE "[ \t\n]+" " " KORVIX_HACK_COMMENT "${KORVIX_HACK_COMMENT}")
string(STRIP "${KORVIX_HACK_COMMENT}" KORVIX_HACK_COMMENT)
string(REGEX REPLACE "; [0-9]+\\.$" "." KORVIX_HACK_COMMENT "${KORVIX_HACK_COMMENT}")
set(KORVIX_HACK_PATH "${CPACK_PACKAGING_INSTALL_PREFIX}/${KORVIX_HACK_DIR}/korvix")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/korvix.desktop.in" "${KORVIX_DEBIAN_DIR}/korvix.desktop" @ONLY)

install(FILES "${KORVIX_DEBIAN_DIR}/korvix.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${KORVIX_DEBIAN_DIR}/korvix.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications/screensavers")
install(FILES "${KORVIX_DEBIAN_DIR}/copyright" "${KORVIX_DEBIAN_DIR}/changelog.gz"
              "${PROJECT_SOURCE_DIR}/packaging/debian/README.Debian"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
