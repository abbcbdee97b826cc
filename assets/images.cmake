# Pictures drawn as SVG: rsvg-convert renders each into a PNG under the build tree, and opdpack packs that
# into the OPD image the game loads. The two steps are separate commands so that editing one SVG redoes
# only its own picture.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# quarvel_svg_image(SVG OUT_OPD [WIDTH W HEIGHT H]) renders SVG (at its own size unless WIDTH and HEIGHT
# are given) and packs it into OUT_OPD, appending OUT_OPD to resource_files.
function(quarvel_svg_image svg out_opd)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "WIDTH;HEIGHT" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "quarvel_svg_image: unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    set(size)
    if(DEFINED arg_WIDTH)
        list(APPEND size --width ${arg_WIDTH})
    endif()
    if(DEFINED arg_HEIGHT)
        list(APPEND size --height ${arg_HEIGHT})
    endif()
    # One PNG per output, named after where the output lies in the resource tree, so that one SVG may
    # feed several sprites without two rules making the same file.
    file(RELATIVE_PATH relative ${QUARVEL_RESOURCE_DIR} ${out_opd})
    if(relative MATCHES "^\\.\\.")
        string(MAKE_C_IDENTIFIER ${out_opd} relative)
    endif()
    string(REGEX REPLACE "\\.opd$" "" relative ${relative})
    set(png ${CMAKE_BINARY_DIR}/content/${relative}.png)
    get_filename_component(png_dir ${png} DIRECTORY)
    get_filename_component(out_dir ${out_opd} DIRECTORY)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
        COMMAND ${RSVG_CONVERT} ${size} --format png --output ${png} ${svg}
        DEPENDS ${svg}
        COMMENT "Rendering ${svg}"
        VERBATIM)
    add_custom_command(OUTPUT ${out_opd}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND $<TARGET_FILE:opdpack> ${png} ${out_opd}
        DEPENDS ${png} opdpack
        COMMENT "Packing ${out_opd}"
        VERBATIM)
    list(APPEND resource_files ${out_opd})
    set(resource_files ${resource_files} PARENT_SCOPE)
endfunction()
