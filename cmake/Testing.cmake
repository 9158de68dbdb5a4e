# sonvane_test_dir(NAME DIR LIBS...): one GoogleTest program from every *.cpp in DIR,
# registered with CTest test by test. Helpers add files to a folder without touching CMake.
include(GoogleTest)
function(sonvane_test_dir name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "${name}: no test sources in ${dir}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE SONVANE_DATA_DIR="${SONVANE_DATA_DIR}"
                                               SONVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# sonvane_fuzz(NAME SOURCE LIBS...): a libFuzzer target plus a short CTest run of it.
function(sonvane_fuzz name source)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARGN})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=15 -rss_limit_mb=2048)
endfunction()
