# Writes spcplay.pif and openspc.pif and packs them into piffiles.zip.
# Their contents are Lirko's own: a short description of the console each
# player runs in, which the program only checks for.
file(REMOVE_RECURSE ${PIF_DIR})
file(MAKE_DIRECTORY ${PIF_DIR})
foreach(player SpcPlay OpenSpc)
  string(TOLOWER ${player} name)
  file(WRITE ${PIF_DIR}/${name}.pif
    "[Lirko console settings]\r\nProgram=${name}.exe\r\nTitle=${player}\r\nCloseOnExit=1\r\n")
endforeach()
file(REMOVE ${PIF_ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${PIF_ZIP} --format=zip spcplay.pif openspc.pif
                WORKING_DIRECTORY ${PIF_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not make ${PIF_ZIP}")
endif()
