# The game's font: assets/font/font.json names a TrueType font and the characters to take from it; omfdpack
# rasterises them into the 1-bit base/1000.omfd.
set(font_source ${CMAKE_CURRENT_SOURCE_DIR}/font/font.json)
set(font_output ${resource_base}/1000.omfd)
add_custom_command(OUTPUT ${font_output}
    COMMAND $<TARGET_FILE:omfdpack> ${font_source} ${font_output}
    DEPENDS ${font_source} omfdpack
    COMMENT "Rasterising ${font_output}")
list(APPEND resource_files ${font_output})
