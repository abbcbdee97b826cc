# The frames and passages round every screen: the screen frame with the score bar's bezel (ui/panel/panel1),
# the doors of the passage between screens (ui/panel/panel2), and the round's own pictures: the board's
# frame (ui/game/frame_line) and the won and lost ribbons (ui/game/you_win, ui/game/you_lose).
set(panel_src ${CMAKE_CURRENT_LIST_DIR})
set(panel_art ${panel_src}/art)
quarvel_sprite(JSON ${panel_src}/panel1.json OUTDIR ${resource_base}/ui/panel/panel1
    IMAGES ${panel_art}/rail.svg ${panel_art}/band_top.svg ${panel_art}/band_bottom.svg ${panel_art}/knob.svg
           ${panel_art}/bezel.svg)
quarvel_sprite(JSON ${panel_src}/panel2.json OUTDIR ${resource_base}/ui/panel/panel2
    IMAGES ${panel_art}/door.svg)
quarvel_sprite(JSON ${panel_src}/frame_line.json OUTDIR ${resource_base}/ui/game/frame_line
    IMAGES frame=${panel_art}/frame_line.svg)
foreach(banner you_win you_lose)
    quarvel_sprite(JSON ${panel_src}/${banner}.json OUTDIR ${resource_base}/ui/game/${banner}
        IMAGES face=${panel_art}/${banner}.svg)
endforeach()
