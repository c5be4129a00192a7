# For the page's cmake -P scripts: ends the script, naming it, when one of
# the variables it must be given with -D is not.
#
#   include(${CMAKE_CURRENT_LIST_DIR}/arguments.cmake)
#   requireArguments(NAME ...)
function(requireArguments)
  get_filename_component(script ${CMAKE_SCRIPT_MODE_FILE} NAME)
  foreach(name IN LISTS ARGN)
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "${script}: ${name} is not given")
    endif()
  endforeach()
endfunction()
