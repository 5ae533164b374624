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
  # A layer's files compile together in batches: most of a fresh build is spent reading the same
  # Qt headers again for every file. Names private to a file are therefore unique in its layer.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})

  # What the layer check may let this folder include: itself and every layer it links, directly
  # or through the layers below; QtWidgets only when Qt6::Widgets is among them.
  set(reach "${ARG_FOLDER}")
  set(widgets OFF)
  foreach(link IN LISTS ARG_LINKS)
    if(link STREQUAL "Qt6::Widgets")
      set(widgets ON)
    endif()
    get_property(below GLOBAL PROPERTY FERNHOLD_REACH_${link})
    list(APPEND reach ${below})
    get_property(below_widgets GLOBAL PROPERTY FERNHOLD_WIDGETS_${link})
    if(below_widgets)
      set(widgets ON)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY FERNHOLD_REACH_${name} "${reach}")
  set_property(GLOBAL PROPERTY FERNHOLD_WIDGETS_${name} ${widgets})
  # Folders in the map are named as the includes name them: from src/ on.
  string(JOIN "," reach_text ${reach})
  string(REGEX REPLACE "(^|,)src/" "\\1" reach_text "${reach_text}")
  string(REGEX REPLACE "^src/" "" folder "${ARG_FOLDER}")
  set_property(GLOBAL APPEND PROPERTY FERNHOLD_LAYER_MAP "${folder}|${widgets}|${reach_text}")
endfunction()

# Writes the layers' map for cmake/CheckLayers.cmake: one line per layer, "folder|widgets|reach".
function(fernhold_write_layer_map file)
  get_property(lines GLOBAL PROPERTY FERNHOLD_LAYER_MAP)
  string(JOIN "\n" text ${lines})
  file(WRITE "${file}" "${text}\n")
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
