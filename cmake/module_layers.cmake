# The arm module in its layers, lowest first. Each layer sees only itself and what lies
# below it (cmake/include_roots.cmake):
#
#   host/        the simulator's interface, as the module sees it
#   resources/   dialog templates and the ids they share with the code
#   base/        helpers every part needs: geometry, vectors, scenario scanning, lookups
#   arm/ payload/ hud/   the arm's parts, each on its own: none sees another or the vessel
#   module/      the vessel that owns the parts, gives them views and acts on their events
#   dialogs/     the control dialog and the editor pages, over the vessel
#   plugin/      the module's exports: what the simulator calls first
#
# Defines VEXA_MODULE_LAYERS: the object libraries that make the module.
include(${CMAKE_CURRENT_LIST_DIR}/include_roots.cmake)

set(VEXA_BELOW_PARTS host resources base)
vexa_layer(vexa_host_entry SOURCES ${CMAKE_SOURCE_DIR}/host/sdk_entry.cpp SEES host)
foreach(layer base arm payload hud)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
  if(layer STREQUAL "base")
    vexa_layer(vexa_${layer} SOURCES ${sources} SEES host resources base)
  else()
    vexa_layer(vexa_${layer} SOURCES ${sources} SEES ${VEXA_BELOW_PARTS} ${layer})
  endif()
endforeach()
set(VEXA_BELOW_VESSEL ${VEXA_BELOW_PARTS} arm payload hud)
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/module/*.cpp)
vexa_layer(vexa_vessel SOURCES ${sources} SEES ${VEXA_BELOW_VESSEL} module)
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dialogs/*.cpp)
vexa_layer(vexa_dialogs SOURCES ${sources} SEES ${VEXA_BELOW_VESSEL} module dialogs)
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/plugin/*.cpp)
vexa_layer(vexa_plugin SOURCES ${sources} SEES ${VEXA_BELOW_VESSEL} module dialogs plugin)

set(VEXA_MODULE_LAYERS vexa_host_entry vexa_base vexa_arm vexa_payload vexa_hud vexa_vessel
    vexa_dialogs vexa_plugin)
# Every folder the module is made of: the include root of whatever builds on the module.
set(VEXA_MODULE_FOLDERS ${VEXA_BELOW_VESSEL} module dialogs plugin)
