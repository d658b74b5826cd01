# Test helpers shared by every folder.
#
# orb_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [TIMEOUT s])
#   QT: the test main creates a QApplication (offscreen) before the tests run.
#   Builds one GoogleTest executable and registers its cases with CTest, each
#   run in a process of its own, and the whole program shuffled in one
#   process as <name>.WholeShuffled.
#   Every test process gets a private HOME / XDG_CONFIG_HOME, UTC as its
#   time zone, the C.UTF-8 locale and Qt's offscreen platform, all set by the
#   shared test main (gtest_discover_tests cannot carry a list of variables
#   reliably), so nothing depends on the machine or the user. The main's
#   state guard fails a test that leaves the process changed
#   (tests/support/orb_state_guard.h); orb_watch_state gives it the watches
#   of the layers the program links.
# How long a test may run before CTest stops it as hung. A guard against a
# hang, not a speed limit (speeds are measured by the benchmarks): the
# heaviest tests take up to a minute and a half of processor time under the
# sanitizers, and a machine shared by several builds and test runs has been
# seen to stretch a test's time twentyfold.
set(ORB_TEST_TIMEOUT 1800)
# The same guard for a whole test program run in one process.
set(ORB_WHOLE_TIMEOUT 3600)

if(ORB_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(orb_add_test)
  if(NOT ORB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE orb_qt_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE orb_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  orb_watch_state(${T_NAME} ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${ORB_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # The whole program in one process as well, in a new order at every run:
  # no test may rely on what another left behind (the seed is printed first,
  # for a rerun with --gtest_random_seed). Started first: it takes longest.
  add_test(NAME ${T_NAME}.WholeShuffled COMMAND ${T_NAME} --gtest_shuffle)
  set_tests_properties(${T_NAME}.WholeShuffled PROPERTIES
    TIMEOUT ${ORB_WHOLE_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    COST 100000)
endfunction()

# The libraries `libs` link, directly or through others (targets only).
function(_orb_link_closure out)
  set(_seen)
  set(_todo ${ARGN})
  while(_todo)
    list(POP_FRONT _todo _lib)
    if(NOT TARGET ${_lib} OR _lib IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_lib})
    get_target_property(_type ${_lib} TYPE)
    set(_next)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_direct ${_lib} LINK_LIBRARIES)
      if(_direct)
        list(APPEND _next ${_direct})
      endif()
    endif()
    get_target_property(_interface ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_interface)
      list(APPEND _next ${_interface})
    endif()
    list(APPEND _todo ${_next})
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# orb_watch_state(target libs...): links into a test program the state
# guard's watches of each layer among `libs` and what they link: the
# engine's (ephemeris), the platform's (orb_platform) and the program's
# (orb_app). The watch libraries are defined in tests/.
function(orb_watch_state target)
  _orb_link_closure(_all ${ARGN})
  foreach(_pair ephemeris=orb_engine_state_watch orb_platform=orb_platform_state_watch
                orb_app=orb_program_state_watch)
    string(REPLACE "=" ";" _pair ${_pair})
    list(GET _pair 0 _layer)
    list(GET _pair 1 _watch)
    if(_layer IN_LIST _all)
      target_link_libraries(${target} PRIVATE ${_watch})
    endif()
  endforeach()
endfunction()

# orb_add_benchmark(NAME name SOURCES ... LIBS ...): a Google Benchmark target,
# built only outside sanitizer builds (timings under ASan mean nothing).
function(orb_add_benchmark)
  if(NOT ORB_BUILD_BENCHMARKS OR ORB_SANITIZE)
    return()
  endif()
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${ARGV1} not built")
    return()
  endif()
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark ${B_LIBS})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# orb_module(NAME lib [QT] [LIBS ...] [TEST_LIBS ...] [EXCLUDE regex])
#   The sources of the calling folder (not its subfolders) become a static
#   library; *_test.cpp become the test executable <lib>_tests, *_bench.cpp
#   the benchmark <lib>_bench. main.cpp and *_main.cpp are left to the folder.
function(orb_module)
  cmake_parse_arguments(M "QT" "NAME;EXCLUDE" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_lib ${_all})
  list(FILTER _lib EXCLUDE REGEX "(_test|_bench)\\.cpp$|/main\\.cpp$|_main\\.cpp$")
  if(M_EXCLUDE)
    list(FILTER _lib EXCLUDE REGEX "${M_EXCLUDE}")
  endif()
  set(_tests ${_all})
  list(FILTER _tests INCLUDE REGEX "_test\\.cpp$")
  set(_bench ${_all})
  list(FILTER _bench INCLUDE REGEX "_bench\\.cpp$")
  set(_srcs ${_lib})
  list(FILTER _srcs INCLUDE REGEX "\\.cpp$")
  if(_srcs)
    add_library(${M_NAME} STATIC ${_lib})
    target_include_directories(${M_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${M_NAME} PUBLIC ${M_LIBS})
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${M_NAME} INTERFACE ${M_LIBS})
  endif()
  if(_tests)
    if(M_QT)
      orb_add_test(NAME ${M_NAME}_tests SOURCES ${_tests} LIBS ${M_NAME} ${M_TEST_LIBS} QT)
    else()
      orb_add_test(NAME ${M_NAME}_tests SOURCES ${_tests} LIBS ${M_NAME} ${M_TEST_LIBS})
    endif()
  endif()
  if(_bench)
    orb_add_benchmark(NAME ${M_NAME}_bench SOURCES ${_bench} LIBS ${M_NAME})
  endif()
endfunction()
