# Writes a module-definition file for the import library of the simulator executable:
# every symbol the module's objects use but do not define whose name belongs to the host
# interface we declare in host/ (the oapi functions and the VESSEL classes, with their
# vtables and type information, which are data).
# In: NM, CXXFILT, HOST_EXE, OUT, OBJECTS (object files joined by "|").
string(REPLACE "|" ";" OBJECTS "${OBJECTS}")
execute_process(COMMAND ${NM} -u ${OBJECTS} OUTPUT_VARIABLE undefined_out COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${NM} --defined-only ${OBJECTS} OUTPUT_VARIABLE defined_out
                COMMAND_ERROR_IS_FATAL ANY)

function(symbol_names text outvar)
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ 0-9a-fA-F]*[A-Za-z] ([^ ]+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${outvar} "${names}" PARENT_SCOPE)
endfunction()

symbol_names("${undefined_out}" undefined)
symbol_names("${defined_out}" defined)
list(REMOVE_ITEM undefined ${defined})
list(SORT undefined)

set(def "LIBRARY ${HOST_EXE}\nEXPORTS\n")
foreach(sym IN LISTS undefined)
  execute_process(COMMAND ${CXXFILT} -_ ${sym} OUTPUT_VARIABLE plain OUTPUT_STRIP_TRAILING_WHITESPACE)
  # 32-bit Windows prefixes C-level names with an underscore; the definition file does not.
  string(SUBSTRING "${sym}" 1 -1 name)
  if(plain MATCHES "^(vtable|typeinfo|typeinfo name) for VESSEL[0-9]*$")
    string(APPEND def "  ${name} DATA\n")
  elseif(plain MATCHES "^(oapi[A-Za-z_]*\\(|oapi::|VESSEL[0-9]*::)")
    string(APPEND def "  ${name}\n")
  endif()
endforeach()
file(WRITE ${OUT} "${def}")
