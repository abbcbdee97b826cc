# The digit strips ("num1", 17 characters each) of the four screens that draw numbers, and the label
# pictures beside them. Each strip is one template drawn once per character, so that its characters share
# one size, one baseline and one look; digits share one width so that a changing number does not jitter.
set(text_dir ${CMAKE_CURRENT_LIST_DIR})

# The characters in strip order, with their width in thousandths of the font size: the narrow signs are
# measured by their ink, not their advance, so that "1,234" does not gape. The multiplier is a cross.
set(strip_glyphs 0 1 2 3 4 5 6 7 8 9 / : $ × . , +)
set(strip_advances 610 610 610 610 610 610 610 610 610 610 365 260 610 760 260 260 760)

# quarvel_digit_strip(dir size height baseline rim-width pad blur colour-top colour-middle colour-bottom
# rim-colour) renders the 17 characters into <dir>/num1/<i>.opd. `pad` transparent columns on each side
# leave room for the negative spacing some screens draw with.
function(quarvel_digit_strip dir size height base sw pad blur c1 c2 c3 rim)
    set(SIZE ${size})
    set(H ${height})
    set(BASE ${base})
    set(SW ${sw})
    set(BLUR ${blur})
    set(C1 ${c1})
    set(C2 ${c2})
    set(C3 ${c3})
    set(RIM ${rim})
    math(EXPR TOP "${base} - (${size} * 729 + 500) / 1000")
    math(EXPR SHEEN "${base} - (${size} * 729 * 55 / 100 + 500) / 1000")
    math(EXPR SHADOW "${base} + (${size} + 15) / 16")
    set(index 0)
    foreach(GLYPH ${strip_glyphs})
        list(GET strip_advances ${index} advance)
        math(EXPR W "(${advance} * ${size} + 500) / 1000 + ${sw} + 2 * ${pad}")
        # Half a pixel is kept by writing the centre as a decimal.
        math(EXPR X "${W} / 2")
        if(W MATCHES "[13579]$")
            set(X "${X}.5")
        endif()
        set(svg ${CMAKE_BINARY_DIR}/content/art/${dir}/num1/${index}.svg)
        configure_file(${text_dir}/art/digit.svg.in ${svg} @ONLY)
        quarvel_svg_image(${svg} ${resource_base}/${dir}/num1/${index}.opd)
        math(EXPR index "${index} + 1")
    endforeach()
    set(resource_files ${resource_files} PARENT_SCOPE)
endfunction()

# White on a navy rim for the small in-round numbers and the game-over rows; warm gold for the big ones.
# The in-round strip is drawn without negative spacing, so it needs little pad: six digits (102 units) fit
# the plaques of the round's frame.
# The loading strip keeps its baseline high in the picture: the level screen and the bonus line draw it
# 12 units below their words, and this puts its digits on the words' baseline.
quarvel_digit_strip(ui/game 22 28 22 2 1 0.8 "#ffffff" "#f3f5ff" "#b9c6ff" "#0b1236")
quarvel_digit_strip(ui/over 32 38 30 5 2 1.0 "#ffffff" "#fff6dc" "#ffd27a" "#241052")
quarvel_digit_strip(ui/menu 50 60 48 7 5 1.4 "#fffbe0" "#ffd23c" "#f08a00" "#6e2400")
quarvel_digit_strip(ui/loading 54 64 47 7 6 1.5 "#fffbe0" "#ffd23c" "#f08a00" "#6e2400")

# Labels and panels, each drawn at its own size.
foreach(picture
        ui/game/target_text ui/game/score_text ui/game/level_text ui/game/laset_bonus_text
        ui/loading/level_text
        ui/over/score_text ui/over/high_score_text ui/over/reword_coin_text ui/over/score_frame
        ui/pause/title ui/option/title ui/option/credit_plate
        ui/menu/note_card
        ui/menu/daily_title ui/menu/daily_card ui/menu/daily_row ui/menu/daily_row_me ui/menu/daily_rank ui/menu/daily_score
        ui/menu/name_field
        ui/menu/quarvel_text ui/menu/coin_text)
    string(REPLACE "/" "_" art ${picture})
    string(REGEX REPLACE "^ui_" "" art ${art})
    quarvel_svg_image(${text_dir}/art/${art}.svg ${resource_base}/${picture}.opd)
endforeach()
