# Bundles the viewer's scripts with esbuild (the viewer page's player, and the live page's
# 3-D scene made of the same modules) and copies the page template beside them.
# Run as: cmake -DSOURCE=<repo>/viewer -DOUT=<build>/viewer -P bundle.cmake
set(ESBUILD ${SOURCE}/node_modules/.bin/esbuild)
if(NOT EXISTS ${ESBUILD})
  message(WARNING "viewer: ${ESBUILD} is missing; run scripts/setup to install the viewer's npm "
                  "packages, then build again (until then vexa-sim view cannot write pages)")
  return()
endif()
file(MAKE_DIRECTORY ${OUT})
foreach(entry main:viewer live_scene:live_scene)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 source)
  list(GET parts 1 target)
  execute_process(
    COMMAND ${ESBUILD} ${SOURCE}/src/${source}.js --bundle --minify --format=iife --target=es2020
            --legal-comments=eof --log-level=warning --outfile=${OUT}/${target}.js
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "viewer: esbuild failed on ${source}.js (${result})")
  endif()
endforeach()
configure_file(${SOURCE}/page.html ${OUT}/page.html COPYONLY)
