# Makes the page's script from its source: the colour buttons' colours are the
# engine's, printed by the palette program (run under node).
# -DRUNNER=node -DPALETTE=palette.js -DSOURCE=page.js -DOUTPUT=generators/page.js
execute_process(COMMAND ${RUNNER} ${PALETTE}
  OUTPUT_VARIABLE colours OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR colours STREQUAL "")
  message(FATAL_ERROR "the palette program failed: ${result}")
endif()
file(READ ${SOURCE} page)
set(marker "/*@WYRENO_PALETTE@*/")
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} has no ${marker}")
endif()
string(REPLACE "${marker}" "${colours}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
