# The layer rule, checked on the sources: a file includes only headers of its own folder and of
# the layers its library links, and a file below the ui layers includes no QtWidgets header.
# cmake -DMAP=<layer map> -DSOURCES=<src folder> -DWIDGET_HEADERS=<QtWidgets include folder>
#       -P CheckLayers.cmake
# Prints one line per broken rule and fails when there is any.

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${MAP}" layers)
set(folders)
foreach(layer IN LISTS layers)
  string(REPLACE "|" ";" fields "${layer}")
  list(GET fields 0 folder)
  list(GET fields 1 widgets)
  list(GET fields 2 reach)
  string(REPLACE "," ";" reach "${reach}")
  set(widgets_${folder} ${widgets})
  set(reach_${folder} ${reach})
  list(APPEND folders "${folder}")
endforeach()

set(broken 0)
file(GLOB_RECURSE sources RELATIVE "${SOURCES}" "${SOURCES}/*.h" "${SOURCES}/*.cpp")
list(SORT sources)
foreach(source IN LISTS sources)
  get_filename_component(folder "${source}" DIRECTORY)
  if(NOT folder IN_LIST folders)
    message("${source} lies in ${folder}/, which is no layer")
    math(EXPR broken "${broken} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCES}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
    if(line MATCHES "include[ \t]*\"")
      get_filename_component(header_folder "${header}" DIRECTORY)
      if(header_folder STREQUAL "")
        set(header_folder "${folder}")
      endif()
      if(NOT header_folder IN_LIST reach_${folder} AND header_folder IN_LIST folders)
        message("${source} includes ${header}, from a layer ${folder}/ does not link")
        math(EXPR broken "${broken} + 1")
      endif()
    elseif(NOT widgets_${folder} AND
           (header MATCHES "^QtWidgets/" OR EXISTS "${WIDGET_HEADERS}/${header}"))
      message("${source} includes <${header}>, a QtWidgets header below the ui layers")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} includes break the layer rule")
endif()
