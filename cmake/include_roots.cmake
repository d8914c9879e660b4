# Include roots for one-way layers: a folder of symbolic links that holds only what a
# library may include, so that an include reaching up a layer does not compile.
include_guard(GLOBAL)

# vexa_include_root(<root> <path>=<source> ...): makes <root> afresh with a link at each
# <path> (relative to the root) to <source>. Links are recreated on every configure, so a
# link that a layer no longer may see does not linger.
function(vexa_include_root root)
  file(REMOVE_RECURSE ${root})  # removes the links, never what they point to
  foreach(pair IN LISTS ARGN)
    string(FIND ${pair} "=" eq)
    string(SUBSTRING ${pair} 0 ${eq} path)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING ${pair} ${from} -1 source)
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
  endforeach()
endfunction()

# vexa_folder_root(<var> <name> <folder>...): an include root build/include_roots/<name>
# with a link for each folder of the source tree (relative to its top, kept as the path
# inside the root); sets <var> to the root.
function(vexa_folder_root var name)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  set(links)
  foreach(dir IN LISTS ARGN)
    list(APPEND links ${dir}=${PROJECT_SOURCE_DIR}/${dir})
  endforeach()
  vexa_include_root(${root} ${links})
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# vexa_layer(<target> SOURCES <file>... SEES <folder>...): an OBJECT library of the
# sources, compiled against an include root of the folders it may see (its own among them).
function(vexa_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SOURCES;SEES")
  vexa_folder_root(root ${target} ${LAYER_SEES})
  add_library(${target} OBJECT ${LAYER_SOURCES})
  target_include_directories(${target} PRIVATE ${root})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
