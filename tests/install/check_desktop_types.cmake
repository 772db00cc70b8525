# Part of check_install.cmake, run on the installed prefix: the MIME database built from the
# installed package names the games' files, and the installed thumbnailer's command, run as a
# file manager runs it, writes a PNG. Each check runs when its tools and the real files are there.
set(share "${PREFIX}/share")
file(STRINGS "${share}/thumbnailers/celforge.thumbnailer" exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=" "" exec "${exec}")
if(NOT exec STREQUAL "celforge-cli thumbnail %i %o --size %s")
  message(FATAL_ERROR "the thumbnailer runs '${exec}'")
endif()

find_program(UPDATE_MIME_DATABASE update-mime-database)
find_program(XDG_MIME xdg-mime)
find_program(GIO gio)
if(NOT REALDATA OR NOT EXISTS "${REALDATA}/jk")
  message(STATUS "no real files: the desktop types are not queried")
  return()
endif()
set(jk "${REALDATA}/jk")
set(samples
  "${jk}/16bit/cemold.mat" image/x-jk-mat
  "${jk}/LegendaryGuard__TDiR/misc/cmp/dflt.cmp" application/x-jk-cmp
  "${jk}/saberworks__massassi-static/source/tutorials/rd2/rotdoor1.zip__unzipped/ROTDOOR1.GOB" application/x-jk-gob
  "${jk}/saberworks__massassi-static/source/tutorials/rd2/rotdoor1.zip__unzipped/ROTDOOR1.GOO" application/x-jk-gob)

# xdg-mime asks GIO on a GNOME desktop; GIO reads the database of every folder in XDG_DATA_DIRS.
if(UPDATE_MIME_DATABASE AND XDG_MIME AND GIO)
  execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${share}/mime" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "update-mime-database failed: ${result}")
  endif()
  set(samples_left ${samples})
  while(samples_left)
    list(POP_FRONT samples_left file type)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_DIRS=${share}:/usr/share" XDG_CURRENT_DESKTOP=GNOME
                            "XDG_DATA_HOME=${PREFIX}/no-user-data" "${XDG_MIME}" query filetype "${file}"
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT found STREQUAL type)
      message(FATAL_ERROR "xdg-mime names ${file} '${found}' (${result}), not ${type}")
    endif()
  endwhile()
else()
  message(STATUS "update-mime-database, xdg-mime or gio missing: the desktop types are not queried")
endif()

# The thumbnailer entry's command with %i, %o and %s put in, found on the installed PATH.
foreach(mat "${jk}/16bit/cemold.mat" "${jk}/saberworks__massassi-static/source/cogfiles/both/advcams.zip__unzipped/demo_2.gob__ungob/3do/mat/gozfalconanh04.mat")
  if(NOT EXISTS "${mat}")
    continue()
  endif()
  set(png "${PREFIX}/thumb.png")
  file(REMOVE "${png}")
  string(REPLACE "%i" "${mat}" command "${exec}")
  string(REPLACE "%o" "${png}" command "${command}")
  string(REPLACE "%s" "128" command "${command}")
  separate_arguments(command UNIX_COMMAND "${command}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${PREFIX}/bin:/usr/bin:/bin" ${command}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  file(READ "${png}" head LIMIT 8 HEX)
  if(NOT result EQUAL 0 OR NOT head STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the thumbnailer failed on ${mat} (${result}): ${error}")
  endif()
endforeach()
