# The menu's pictures: the background behind every screen, the frame's lamp, the six game buttons (the
# first starts level 1, the others are locked levels), the loading spinner and the boot logo. The SVGs in
# art/ are written by art/generate.py.
set(menu_dir ${CMAKE_CURRENT_LIST_DIR})
set(menu_art ${menu_dir}/art)
quarvel_sprite(JSON ${menu_dir}/bg.json OUTDIR ${resource_base}/ui/menu/bg IMAGES ${menu_art}/bg.svg)
quarvel_sprite(JSON ${menu_dir}/led.json OUTDIR ${resource_base}/ui/menu/led
    IMAGES lamp_off=${menu_art}/lamp_off.svg lamp_on=${menu_art}/lamp_on.svg lamp_halo=${menu_art}/lamp_halo.svg)
quarvel_sprite(JSON ${menu_dir}/gamebutton.json OUTDIR ${resource_base}/ui/menu/1001
    IMAGES face_up=${menu_art}/play_up.svg face_down=${menu_art}/play_down.svg)
foreach(level 2 3 4 5 6)
    quarvel_sprite(JSON ${menu_dir}/gamebutton.json OUTDIR ${resource_base}/ui/menu/100${level}
        IMAGES face_up=${menu_art}/level${level}_up.svg face_down=${menu_art}/level${level}_down.svg)
endforeach()
quarvel_sprite(JSON ${menu_dir}/load.json OUTDIR ${resource_base}/ui/loading/load
    IMAGES ring_image=${menu_art}/spinner.svg)
# The boot screen opens this directory itself, outside the catalogue's pools.
quarvel_sprite(JSON ${menu_dir}/logo.json OUTDIR ${resource_base}/ui/logo IMAGES ${menu_art}/logo.svg)
