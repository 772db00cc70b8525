# Installs the build into a fresh prefix and checks that every file lands where desktops and
# shells look for it, and that a desktop knows the games' file types from it. Run as:
#   cmake -DBUILD_DIR=... -DPREFIX=... [-DXMLLINT=...] [-DREALDATA=...] -P check_install.cmake
set(id org.brindlecast.Celforge)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/celforge
  bin/celforge-cli
  share/applications/${id}.desktop
  share/icons/hicolor/scalable/apps/${id}.svg
  share/icons/hicolor/64x64/apps/${id}.png
  share/metainfo/${id}.metainfo.xml
  share/mime/packages/${id}.xml
  share/thumbnailers/celforge.thumbnailer)
foreach(f ${expected})
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()

file(READ "${PREFIX}/share/applications/${id}.desktop" desktop)
foreach(line "[Desktop Entry]" "Exec=celforge %F" "Icon=${id}" "Type=Application"
             "MimeType=image/x-jk-mat;application/x-jk-cmp;application/x-jk-gob;")
  string(FIND "${desktop}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()

file(READ "${PREFIX}/share/metainfo/${id}.metainfo.xml" metainfo)
string(FIND "${metainfo}" "<id>${id}</id>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the metadata does not name ${id}")
endif()
if(XMLLINT)
  foreach(f share/metainfo/${id}.metainfo.xml share/icons/hicolor/scalable/apps/${id}.svg share/mime/packages/${id}.xml)
    execute_process(COMMAND "${XMLLINT}" --noout "${PREFIX}/${f}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "not well-formed XML: ${f}")
    endif()
  endforeach()
endif()

execute_process(COMMAND "${PREFIX}/bin/celforge-cli" --help
                RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE help)
if(NOT result EQUAL 0 OR NOT help MATCHES "convert")
  message(FATAL_ERROR "installed celforge-cli --help failed (${result}): ${help}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/check_desktop_types.cmake)
file(REMOVE_RECURSE "${PREFIX}")
