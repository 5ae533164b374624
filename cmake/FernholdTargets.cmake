# Every layer is one static library made of the .h/.cpp files of its folders, so a new module
# is a new file pair and nothing else. Each tests/<layer>/tst_<module>.cpp is one test program.

# fernhold_layer(NAME FOLDERS <dirs...> [EXCLUDE <regex>] [EXTRA <files...>] LINKS <targets...>)
function(fernhold_layer name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "FOLDERS;EXTRA;LINKS" ${ARGN})
  set(files ${ARG_EXTRA})
  foreach(dir IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND files ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(files)
    add_library(${name} STATIC ${files})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    # A layer that has no modules yet still gives the layers above it something to link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# fernhold_tests(FOLDER <dir> LINKS <targets...>)
function(fernhold_tests)
  cmake_parse_arguments(ARG "" "FOLDER" "LINKS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/tst_*.cpp")
  foreach(source IN LISTS tests)
    get_filename_component(base "${source}" NAME_WE)
    set(target "${ARG_FOLDER}_${base}")
    string(REPLACE "/" "_" target "${target}")
    add_executable(${target} "${source}")
    target_link_libraries(${target} PRIVATE fernhold_testsupport ${ARG_LINKS} Qt6::Test)
    add_test(NAME ${target} COMMAND ${target})
    # Tests never depend on the machine's zone, locale or display.
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "TZ=UTC;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen"
      TIMEOUT 600)
  endforeach()
endfunction()
