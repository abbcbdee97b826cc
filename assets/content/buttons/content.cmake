# The buttons of the dialogs, the menu and the frame (directory ui/button/). Each push button shares the
# motions of its shape (round.json: a disc; pill.json: a pill; wide.json: a wide pill) and brings its own
# face; the sound switch has a face for each state.
set(button_art ${CMAKE_CURRENT_LIST_DIR}/art)
foreach(name close pause left right)
    quarvel_sprite(JSON ${CMAKE_CURRENT_LIST_DIR}/round.json
        OUTDIR ${resource_base}/ui/button/${name}
        IMAGES face=${button_art}/${name}.svg)
endforeach()
foreach(name resume exit2 ok)
    quarvel_sprite(JSON ${CMAKE_CURRENT_LIST_DIR}/pill.json
        OUTDIR ${resource_base}/ui/button/${name}
        IMAGES face=${button_art}/${name}.svg)
endforeach()
foreach(name exit daily name)
    quarvel_sprite(JSON ${CMAKE_CURRENT_LIST_DIR}/wide.json
        OUTDIR ${resource_base}/ui/button/${name}
        IMAGES face=${button_art}/${name}.svg)
endforeach()
quarvel_sprite(JSON ${CMAKE_CURRENT_LIST_DIR}/music.json
    OUTDIR ${resource_base}/ui/button/music
    IMAGES on=${button_art}/music_on.svg off=${button_art}/music_off.svg)
