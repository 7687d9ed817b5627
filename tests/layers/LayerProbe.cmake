cmake_minimum_required(VERSION 3.25)

# Compiles a source that includes HEADER with the include folders and definitions of
# TARGET (from FLAGS/<target>.includes and .defines). EXPECT "seen": it must compile;
# "hidden": the header must be reported as not found (any other failure is a fault of the
# probe, not a proof of the layering).
if(NOT EXISTS "${SOURCE_ROOT}/${HEADER}")
  # Without the file a "hidden" case would pass for the wrong reason.
  message(FATAL_ERROR "${HEADER} is not in the tree: the case needs another header")
endif()

file(STRINGS "${FLAGS}/implicit.txt" _implicit)
file(STRINGS "${FLAGS}/${TARGET}.includes" _includes)
file(STRINGS "${FLAGS}/${TARGET}.defines" _defines)
set(_args)
foreach(_dir IN LISTS _includes)
  if(NOT _dir IN_LIST _implicit)
    list(APPEND _args "-I${_dir}")
  endif()
endforeach()
foreach(_def IN LISTS _defines)
  list(APPEND _args "-D${_def}")
endforeach()

string(MAKE_C_IDENTIFIER "${TARGET}_${HEADER}" _name)
set(_source "${WORK}/${_name}.cpp")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${_source}" "#include \"${HEADER}\"\n")
execute_process(COMMAND "${COMPILER}" ${STANDARD} -fsyntax-only ${_args} "${_source}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)

string(REPLACE "." "\\." _pattern "${HEADER}")
if(EXPECT STREQUAL "seen")
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${TARGET} does not compile ${HEADER}:\n${_out}")
  endif()
elseif(EXPECT STREQUAL "hidden")
  if(_result EQUAL 0)
    message(FATAL_ERROR "${HEADER} is on ${TARGET}'s include path")
  elseif(NOT _out MATCHES "${_pattern}'?:? (No such file|file not found)")
    message(FATAL_ERROR "${TARGET} failed on ${HEADER} for another reason:\n${_out}")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be seen or hidden, not \"${EXPECT}\"")
endif()
