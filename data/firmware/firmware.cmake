# The shipped firmware image: a labelled test image from a committed generator.
find_program(PYTHON3 python3 REQUIRED)
set(firmware_image ${VANTELO_BIN_DIR}/Firmware/K40718.hex)
add_custom_command(OUTPUT ${firmware_image}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTELO_BIN_DIR}/Firmware
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/make_k40718.py ${firmware_image}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_k40718.py
  COMMENT "Building Firmware/K40718.hex"
  VERBATIM)
list(APPEND VANTELO_DATA_OUTPUTS ${firmware_image})
install(FILES ${firmware_image} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantelo/Firmware)
