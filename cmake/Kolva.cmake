# Shared helpers for the areas of the project.
include(GoogleTest)
enable_testing()

# kolva_library(<target> <sources...> [LIBS <libs...>])
# A static library of one area; headers are included as "area/file.h" from the top.
function(kolva_library target)
  cmake_parse_arguments(K "" "" "LIBS" ${ARGN})
  set(cpp ${K_UNPARSED_ARGUMENTS})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${target} STATIC ${K_UNPARSED_ARGUMENTS})
    set(scope PUBLIC)
  else()
    # Nothing to compile yet: a header-only area.
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  if(K_LIBS)
    target_link_libraries(${target} ${scope} ${K_LIBS})
  endif()
endfunction()

# kolva_test(<name> <sources...> LIBS <libs...> [LABELS <labels...>] [FILTER <gtest filter>] [PREFIX <prefix>])
# One GoogleTest executable; every window test runs on Qt's offscreen platform, and each test program
# in a temporary folder of its own (tests/common/private_tmp.cpp). LABELS postgresql: the tests run
# on the test server named by KOLVA_TEST_POSTGRESQL (and skip without it). FILTER: only the tests it
# selects are registered. PREFIX: put before every test's name (a second program running the same
# tests elsewhere).
function(kolva_test name)
  cmake_parse_arguments(K "" "FILTER;PREFIX" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${K_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/tests/common/private_tmp.cpp)
  target_link_libraries(${name} PRIVATE ${K_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT K_FILTER)
    set(K_FILTER "*")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "${K_FILTER}"
    TEST_PREFIX "${K_PREFIX}"
    TEST_LIST ${name}_TESTS
    DISCOVERY_TIMEOUT 60)
  # The discovery flattens its PROPERTIES into one list, so a value that is itself a list (the
  # environment) would shift every name/value pair after it: the environment and the labels are set
  # by a file of our own that ctest reads after the discovered tests. With KOLVA_TEST=1 a message box,
  # file dialog or modal window that a test did not script is answered with a warning instead of
  # waiting for a user, and no test starts a program or prints.
  set(props "ENVIRONMENT \"QT_QPA_PLATFORM=offscreen\;KOLVA_TEST=1\"")
  if(K_LABELS)
    string(APPEND props " LABELS \"${K_LABELS}\"")
  endif()
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ${props})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# kolva_area_library(<target> [SUBDIRS <dirs...>] [EXCLUDE <files...>] LIBS <libs...>)
# A static library made of every .cpp of the current folder (and the given subfolders).
function(kolva_area_library target)
  cmake_parse_arguments(K "" "" "SUBDIRS;EXCLUDE;LIBS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS K_SUBDIRS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(ex IN LISTS K_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  kolva_library(${target} ${sources} ${headers} LIBS ${K_LIBS})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(kolva_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
