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
