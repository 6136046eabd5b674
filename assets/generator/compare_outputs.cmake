# Regenerates every asset into a scratch folder and demands byte equality with the committed files.
# Expects GENERATOR, OUTPUT_DIR and REFERENCE_DIR.
file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT_DIR}" RESULT_VARIABLE generator_result)
if(NOT generator_result EQUAL 0)
    message(FATAL_ERROR "korvix_spritegen failed: ${generator_result}")
endif()

file(GLOB generated RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*")
if(NOT generated)
    message(FATAL_ERROR "korvix_spritegen wrote nothing into ${OUTPUT_DIR}")
endif()

set(mismatches "")
foreach(name IN LISTS generated)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT_DIR}/${name}" "${REFERENCE_DIR}/${name}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND mismatches "${name}")
    endif()
endforeach()
if(mismatches)
    message(FATAL_ERROR "Regenerated assets differ from the committed ones: ${mismatches}")
endif()
