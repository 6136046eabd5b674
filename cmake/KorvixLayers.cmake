# One static library per layer. A layer's sources see their own headers and
# those of the layers they link, and nothing else: each layer's headers are
# exposed through a folder of its own in the build tree, and only that folder
# is on the include path of the layers above. An include that runs up a
# layer therefore finds no file and fails the build.

set(KORVIX_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")

# Exposes `header` (a path relative to src/) in the folder `view`.
function(korvix_expose_header view header)
  set(target_path "${view}/${header}")
  get_filename_component(folder "${target_path}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(CREATE_LINK "${KORVIX_SOURCE_ROOT}/${header}" "${target_path}" SYMBOLIC COPY_ON_ERROR)
  if(NOT IS_SYMLINK "${target_path}")
    # Copied (no symbolic links here): copy again whenever the header changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KORVIX_SOURCE_ROOT}/${header}")
  endif()
endfunction()

# korvix_layer(<target> SOURCES <files> HEADERS <files> LINKS <lower layers>)
# Files are relative to the calling folder.
function(korvix_layer target)
  cmake_parse_arguments(LAYER "" "" "SOURCES;HEADERS;LINKS" ${ARGN})
  set(view "${PROJECT_BINARY_DIR}/layers/${target}")
  file(REMOVE_RECURSE "${view}")
  foreach(header IN LISTS LAYER_HEADERS)
    file(RELATIVE_PATH relative "${KORVIX_SOURCE_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
    korvix_expose_header("${view}" "${relative}")
  endforeach()
  add_library(${target} STATIC ${LAYER_SOURCES} ${LAYER_HEADERS})
  target_include_directories(${target} PUBLIC "${view}")
  target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
endfunction()
