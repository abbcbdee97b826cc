# The sound effects: each assets/sounds/<name>.sox is a small synthesis recipe that scripts/make-sound.sh
# renders with sox and encodes with lame into sounds/<name>.mp3, which the game plays from base/sounds/.
set(sound_script ${CMAKE_SOURCE_DIR}/scripts/make-sound.sh)
foreach(sound button bubble_hit fall game_win game_end)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/sounds/${sound}.sox)
    set(output ${resource_base}/sounds/${sound}.mp3)
    add_custom_command(OUTPUT ${output}
        COMMAND bash ${sound_script} ${source} ${output}
        DEPENDS ${source} ${sound_script}
        COMMENT "Synthesising ${output}")
    list(APPEND resource_files ${output})
endforeach()
