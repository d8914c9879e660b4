# Bundles the viewer's script with esbuild and copies the page template beside it.
# Run as: cmake -DSOURCE=<repo>/viewer -DOUT=<build>/viewer -P bundle.cmake
set(ESBUILD ${SOURCE}/node_modules/.bin/esbuild)
if(NOT EXISTS ${ESBUILD})
  message(WARNING "viewer: ${ESBUILD} is missing; run scripts/setup to install the viewer's npm "
                  "packages, then build again (until then vexa-sim view cannot write pages)")
  return()
endif()
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${ESBUILD} ${SOURCE}/src/main.js --bundle --minify --format=iife --target=es2020
          --legal-comments=eof --log-level=warning --outfile=${OUT}/viewer.js
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "viewer: esbuild failed (${result})")
endif()
configure_file(${SOURCE}/page.html ${OUT}/page.html COPYONLY)
