# piffiles.zip beside lirko.exe: the console settings the start-up checks
# unpack for the two DOS players. Both files and the archive are made here.
set(PIF_DIR ${CMAKE_BINARY_DIR}/piffiles)
set(PIF_ZIP ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/piffiles.zip)
add_custom_command(OUTPUT ${PIF_ZIP}
  COMMAND ${CMAKE_COMMAND} -DPIF_DIR=${PIF_DIR} -DPIF_ZIP=${PIF_ZIP} -P ${CMAKE_SOURCE_DIR}/cmake/make_piffiles.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/make_piffiles.cmake
  COMMENT "Making piffiles.zip")
add_custom_target(piffiles ALL DEPENDS ${PIF_ZIP})
add_dependencies(lirko piffiles)
