# The sprites: each is a JSON file (docs/sprite-json.md) that ofdpack compiles into <dir>/data.ofd, beside
# the OPD images its image records name, drawn as SVG.

# quarvel_sprite(JSON json OUTDIR dir IMAGES image...) compiles json into OUTDIR/data.ofd and makes each
# image into OUTDIR/<name>.opd, appending all of them to resource_files. An image is an SVG path, named
# after the file, or name=path when the sprite calls the picture something else.
function(quarvel_sprite)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "JSON;OUTDIR" "IMAGES")
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_JSON OR NOT arg_OUTDIR)
        message(FATAL_ERROR "quarvel_sprite: expected JSON json OUTDIR dir IMAGES image...")
    endif()
    set(ofd ${arg_OUTDIR}/data.ofd)
    add_custom_command(OUTPUT ${ofd}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_OUTDIR}
        COMMAND $<TARGET_FILE:ofdpack> ${arg_JSON} ${arg_OUTDIR}/
        DEPENDS ${arg_JSON} ofdpack
        COMMENT "Compiling ${ofd}"
        VERBATIM)
    list(APPEND resource_files ${ofd})
    foreach(image ${arg_IMAGES})
        if(image MATCHES "^([^=/]+)=(.+)$")
            set(name ${CMAKE_MATCH_1})
            set(svg ${CMAKE_MATCH_2})
        else()
            get_filename_component(name ${image} NAME_WE)
            set(svg ${image})
        endif()
        quarvel_svg_image(${svg} ${arg_OUTDIR}/${name}.opd)
    endforeach()
    set(resource_files ${resource_files} PARENT_SCOPE)
endfunction()
