# The eight blocks, kinds 1000 to 1007: one motion file for all, each with its own colour and symbol (so
# that the colours can be told apart without seeing colour) and the shared light of the idle hint.
set(block_art ${CMAKE_CURRENT_LIST_DIR}/art)
set(block_kind 1000)
foreach(colour red amber yellow green teal blue purple pink)
    quarvel_sprite(JSON ${CMAKE_CURRENT_LIST_DIR}/block.json
        OUTDIR ${resource_base}/sprite/bubble/${block_kind}
        IMAGES face=${block_art}/${colour}.svg ${block_art}/glow.svg)
    math(EXPR block_kind "${block_kind} + 1")
endforeach()
