# The arm module as the simulator on Windows loads it: the 32-bit VEXA.dll, with its
# dialog templates, icons and bitmap compiled in. Nothing else is built for Windows.
#
# The simulator's functions are imported from its executable. The import library is
# made here from what the module's objects call of our own host declarations (names of
# the oapi functions and of the VESSEL classes), so no library of the platform's is used.
enable_language(RC)

set(VEXA_HOST_EXE orbiter.exe CACHE STRING "The simulator executable the module imports from")

include(${CMAKE_CURRENT_LIST_DIR}/module_layers.cmake)
foreach(layer ${VEXA_MODULE_LAYERS})
  target_compile_options(${layer} PRIVATE -Wall -Wextra -Wpedantic)
endforeach()
list(TRANSFORM VEXA_MODULE_LAYERS REPLACE "(.+)" "$<TARGET_OBJECTS:\\1>" OUTPUT_VARIABLE
  VEXA_MODULE_OBJECTS)

set(VEXA_HOST_DEF ${CMAKE_BINARY_DIR}/host_imports.def)
set(VEXA_HOST_IMPLIB ${CMAKE_BINARY_DIR}/libhost_imports.a)
add_custom_command(
  OUTPUT ${VEXA_HOST_DEF} ${VEXA_HOST_IMPLIB}
  COMMAND ${CMAKE_COMMAND}
    -DNM=i686-w64-mingw32-nm -DCXXFILT=i686-w64-mingw32-c++filt
    -DHOST_EXE=${VEXA_HOST_EXE} -DOUT=${VEXA_HOST_DEF}
    "-DOBJECTS=$<JOIN:${VEXA_MODULE_OBJECTS},|>"
    -P ${CMAKE_SOURCE_DIR}/cmake/host_imports.cmake
  COMMAND i686-w64-mingw32-dlltool -d ${VEXA_HOST_DEF} -l ${VEXA_HOST_IMPLIB}
  DEPENDS ${VEXA_MODULE_LAYERS} ${VEXA_MODULE_OBJECTS}
          ${CMAKE_SOURCE_DIR}/cmake/host_imports.cmake
  COMMENT "Import library of the simulator's functions the module calls"
  VERBATIM)
add_custom_target(vexa_host_imports DEPENDS ${VEXA_HOST_IMPLIB})

# The resource script names the icons relative to itself; windres needs the Windows
# style constants, which the script leaves to the compiler's headers.
add_library(VEXA SHARED ${VEXA_MODULE_OBJECTS} resources/windows.rc)
set_target_properties(VEXA PROPERTIES PREFIX "" OUTPUT_NAME VEXA SUFFIX ".dll")
set_source_files_properties(resources/windows.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/resources/VEXA.rc")
target_include_directories(VEXA PRIVATE ${CMAKE_SOURCE_DIR}/resources)
add_dependencies(VEXA vexa_host_imports)
# The compiler's own runtime is linked in, so the DLL needs only the system's libraries
# and the simulator.
target_link_options(VEXA PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(VEXA PRIVATE ${VEXA_HOST_IMPLIB} user32 gdi32)
