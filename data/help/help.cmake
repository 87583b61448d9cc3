# HVR.chm, compiled from the topics beside this file. The compiler writes its
# output into the working folder, so it runs in one of its own.
find_program(CHMCMD chmcmd REQUIRED)
set(help_source_dir ${CMAKE_CURRENT_LIST_DIR})
set(help_work_dir ${CMAKE_CURRENT_BINARY_DIR}/help)
set(help_chm ${VANTELO_BIN_DIR}/HVR.chm)
file(MAKE_DIRECTORY ${help_work_dir})
file(GLOB help_sources CONFIGURE_DEPENDS
  ${help_source_dir}/*.htm ${help_source_dir}/*.hhc ${help_source_dir}/*.hhp)
add_custom_command(OUTPUT ${help_chm}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${help_work_dir}/HVR.chm
  COMMAND ${CHMCMD} ${help_source_dir}/HVR.hhp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTELO_BIN_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${help_work_dir}/HVR.chm ${help_chm}
  WORKING_DIRECTORY ${help_work_dir}
  DEPENDS ${help_sources}
  COMMENT "Compiling HVR.chm"
  VERBATIM)
list(APPEND VANTELO_DATA_OUTPUTS ${help_chm})
install(FILES ${help_chm} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantelo)
