# The file type of parameter files and the program's desktop entry: installed
# here, and written by the program itself for a user who runs it uninstalled.
set(MIME_TYPE application/x-vantelo-hvr)
set(DESCRIPTION "HalvorantPro File")
set(EXTENSION .hvr)
set(APP_NAME Vantelo)
# Exec quoting of the Desktop Entry rules: reserved characters need quotes, and
# inside them \ " ` $ take a backslash, which the string value doubles again.
set(exec_path ${CMAKE_INSTALL_FULL_BINDIR}/vantelo)
string(REPLACE "%" "%%" exec_path "${exec_path}")
if(exec_path MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec_path "${exec_path}")
  string(REPLACE "\\" "\\\\" exec_path "${exec_path}")
  set(exec_path "\"${exec_path}\"")
endif()
set(EXEC "${exec_path}")
set(desktop_out ${CMAKE_CURRENT_BINARY_DIR}/desktop)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantelo-hvr.xml.in ${desktop_out}/vantelo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantelo.desktop.in ${desktop_out}/vantelo.desktop @ONLY)
install(FILES ${desktop_out}/vantelo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${desktop_out}/vantelo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
