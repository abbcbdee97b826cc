# The data tables: each assets/data/<table>.json is packaged by tablepack into data/<table>.data, which the
# boot screen loads.
foreach(table map item gold)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/data/${table}.json)
    set(output ${resource_base}/data/${table}.data)
    add_custom_command(OUTPUT ${output}
        COMMAND $<TARGET_FILE:tablepack> ${source} ${output}
        DEPENDS ${source} tablepack
        COMMENT "Packaging ${output}")
    list(APPEND resource_files ${output})
endforeach()
