# Layers by include root. A layer's sources are compiled with one include folder that
# holds symbolic links to the layer itself and to the layers below it, and nothing else:
# an #include that climbs to a layer above names a file that is not there, and the build
# fails. Paths inside the root keep the source tree's form ("arm/rotary_joint.h",
# "sim/world/vessel.h"), so a file reads the same in the editor and in the build.

# vexa_include_root(VAR NAME DIR...): makes build/include/NAME with a link per DIR (a
# folder of the source tree, relative to its top) and sets VAR to the root's path.
function(vexa_include_root var name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(dir ${ARGN})
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${dir})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    endif()
  endforeach()
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# vexa_layer(TARGET SOURCES <files...> SEES <dirs...>): an OBJECT library of the sources,
# compiled with an include root of the folders it may see (its own among them).
function(vexa_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SOURCES;SEES")
  vexa_include_root(root ${target} ${LAYER_SEES})
  add_library(${target} OBJECT ${LAYER_SOURCES})
  target_include_directories(${target} PRIVATE ${root})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
