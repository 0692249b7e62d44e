# Builds the test archives with the system's zip, and what the system's
# unzip says about them: <name>.list (unzip -Z1) and <name>.d/<n> (unzip -p
# of the n-th listed member, folders skipped). Run with -DOUT= -DZIP= -DUNZIP=.
file(REMOVE_RECURSE ${OUT})
set(SRC ${OUT}/src)
file(MAKE_DIRECTORY ${SRC}/set)

string(RANDOM LENGTH 150000 RANDOM_SEED 7 song)
file(WRITE ${SRC}/SONG01.SPC "SNES-SPC700 Sound File Data v0.30\n${song}")
string(REPEAT "Song notes, line after line.\n" 400 notes)
file(WRITE ${SRC}/notes.txt "${notes}")
file(WRITE ${SRC}/set/Readme "no extension")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SRC} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

# A member with binary bytes (zeros included): an archive stored as a song.
run(${ZIP} -q -X ${OUT}/inner.zip notes.txt)
file(COPY_FILE ${OUT}/inner.zip ${SRC}/set/TRACK.ZS1)

run(${ZIP} -q -X -r ${OUT}/deflated.zip SONG01.SPC notes.txt set)
run(${ZIP} -q -X -0 -r ${OUT}/stored.zip SONG01.SPC notes.txt set)
run(${ZIP} -q -X -P secret ${OUT}/password.zip SONG01.SPC notes.txt)
run(${ZIP} -q -X ${OUT}/empty.zip notes.txt)
run(${ZIP} -q -d ${OUT}/empty.zip notes.txt)
# Written to a pipe, zip cannot seek back: sizes go in data descriptors.
execute_process(COMMAND ${ZIP} -q -X - SONG01.SPC set/TRACK.ZS1 COMMAND cat
                OUTPUT_FILE ${OUT}/streamed.zip WORKING_DIRECTORY ${SRC} RESULT_VARIABLE rc)
# From standard input zip writes ZIP64 local headers as well.
execute_process(COMMAND ${ZIP} -q -X - - COMMAND cat INPUT_FILE ${SRC}/notes.txt
                OUTPUT_FILE ${OUT}/stdin64.zip WORKING_DIRECTORY ${SRC} RESULT_VARIABLE rc)

# Names beyond ASCII as zip on Linux stores them: UTF-8 bytes, host Unix,
# without the UTF-8 flag.
file(MAKE_DIRECTORY ${SRC}/unicode/日本)
file(WRITE "${SRC}/unicode/café.spc" "SNES-SPC700 Sound File Data v0.30\ncafé")
file(WRITE "${SRC}/unicode/日本/曲.spc" "SNES-SPC700 Sound File Data v0.30\nkyoku")
execute_process(COMMAND ${ZIP} -q -X -r ${OUT}/unicode.zip café.spc 日本
                WORKING_DIRECTORY ${SRC}/unicode RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zip of the names beyond ASCII failed")
endif()

foreach(name deflated stored password empty streamed stdin64 unicode)
  set(archive ${OUT}/${name}.zip)
  execute_process(COMMAND ${UNZIP} -Z1 ${archive} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(name STREQUAL "empty")
    set(listing "")
  elseif(NOT rc EQUAL 0)
    message(FATAL_ERROR "unzip -Z1 ${archive} failed")
  endif()
  file(WRITE ${OUT}/${name}.list "${listing}")
  file(MAKE_DIRECTORY ${OUT}/${name}.d)
  string(REPLACE "\n" ";" members "${listing}")
  set(n 0)
  foreach(member IN LISTS members)
    if(member STREQUAL "")
      continue()
    endif()
    if(NOT member MATCHES "/$")
      execute_process(COMMAND ${UNZIP} -p -P secret ${archive} ${member}
                      OUTPUT_FILE ${OUT}/${name}.d/${n} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "unzip -p ${archive} ${member} failed")
      endif()
    endif()
    math(EXPR n "${n} + 1")
  endforeach()
endforeach()
file(WRITE ${OUT}/stamp "")
