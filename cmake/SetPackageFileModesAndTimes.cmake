# Run by cpack after it staged the installed files, last of the pre-build
# scripts, so that the packages that record file modes and times (the zip,
# the installer, the .deb) come out the same whoever builds them: every
# staged folder and program gets mode 0755 and every other file 0644,
# whatever the builder's umask; and with SOURCE_DATE_EPOCH set
# (scripts/release sets it from the commit), every staged file and folder
# gets that time.
find_program(KORVIX_CHMOD chmod)
if(KORVIX_CHMOD)
  # X: executable where the file already is for someone, and every folder.
  execute_process(COMMAND "${KORVIX_CHMOD}" -R u=rwX,go=rX -- "${CPACK_TEMPORARY_DIRECTORY}"
                  RESULT_VARIABLE korvix_modes_set)
  if(NOT korvix_modes_set EQUAL 0)
    message(FATAL_ERROR "Could not set the staged files' modes.")
  endif()
elseif(CPACK_GENERATOR STREQUAL "DEB")
  # A restrictive umask would leave folders such as /usr/libexec unreadable.
  message(FATAL_ERROR "No chmod program: the package would keep the builder's file modes.")
endif()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
set(korvix_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT korvix_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not \"${korvix_epoch}\".")
endif()
find_program(KORVIX_TOUCH touch)
if(NOT KORVIX_TOUCH)
  message(WARNING "No touch program: the packages keep the staged files' own times.")
  return()
endif()
file(GLOB_RECURSE korvix_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
list(APPEND korvix_staged "${CPACK_TEMPORARY_DIRECTORY}")
execute_process(COMMAND "${KORVIX_TOUCH}" -h -d "@${korvix_epoch}" -- ${korvix_staged}
                RESULT_VARIABLE korvix_touched)
if(NOT korvix_touched EQUAL 0)
  message(FATAL_ERROR "Could not set the staged files' times.")
endif()
