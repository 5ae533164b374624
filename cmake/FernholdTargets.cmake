# Every folder under src/ is one layer: a static library made of the .h/.cpp files of that folder
# alone, linking only the layers below it, so a new module is a new file pair and nothing else.
# A folder's main.cpp is its program's entry point and stays out of the library. Each
# tests/<folder>/tst_<module>.cpp is one test program.

# fernhold_layer(NAME FOLDER <dir> [EXTRA <files...>] LINKS <targets...>)
function(fernhold_layer name)
  cmake_parse_arguments(ARG "" "FOLDER" "EXTRA;LINKS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp"
    "${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/*.h")
  list(REMOVE_ITEM files "${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/main.cpp")
  add_library(${name} STATIC ${files} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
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
