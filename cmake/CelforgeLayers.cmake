# celforge_refuse_includes(FOLDER PREFIX...): a layer may include only itself and the layers below
# it. Configuring the project fails when a source or header under FOLDER includes a file whose
# path starts with one of the prefixes ("core/forms/", "command_rig.h").
function(celforge_refuse_includes folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h ${folder}/*.inc)
  foreach(file ${files})
    foreach(above ${ARGN})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${above}")
      if(lines)
        message(FATAL_ERROR "${file} includes ${above}, which is above ${folder}'s layer: ${lines}")
      endif()
    endforeach()
  endforeach()
endfunction()
