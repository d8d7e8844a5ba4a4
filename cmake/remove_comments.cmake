# Run by CPack before it makes a package: removes the .comment section from every program
# staged for it.
find_program(RAVELIN_OBJCOPY NAMES objcopy REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program ${staged})
  execute_process(COMMAND ${RAVELIN_OBJCOPY} --remove-section=.comment ${program}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot remove the .comment section of ${program}")
  endif()
endforeach()
