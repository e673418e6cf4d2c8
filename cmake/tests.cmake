# The native suites: unit tests beside the code, the end-to-end and
# real-media suites of the built program, and a memcheck run.
include(cmake/python_suites.cmake)
find_package(GTest REQUIRED)

add_executable(brenix_unit_tests
  app/command_line_test.cpp
  app/output_paths_test.cpp
  app/terminal_text_test.cpp
  dpg/header_test.cpp
  dpg/stream_layout_test.cpp
  dpg/stream_info_test.cpp
  io/input_reader_test.cpp
  io/stream_copy_test.cpp
  io/output_file_test.cpp
  platform/posix_output_test.cpp
  tests/temp_dir.cpp)
target_link_libraries(brenix_unit_tests PRIVATE brenix_app GTest::gtest GTest::gtest_main)
gtest_discover_tests(brenix_unit_tests PROPERTIES LABELS unit)

enable_language(C)
add_library(fault_shim SHARED tests/fault_shim.c)
target_compile_options(fault_shim PRIVATE -Wno-pedantic)
target_link_libraries(fault_shim PRIVATE dl)

foreach(suite end_to_end real_media)
  add_python_suite(${suite} ${suite}_test
    BRENIX=$<TARGET_FILE:brenix> BRENIX_FAULT_SHIM=$<TARGET_FILE:fault_shim>)
endforeach()

# A memcheck run of the real program on the bundled sample (not under the
# sanitizers, whose runtime valgrind cannot host).
find_program(VALGRIND valgrind)
if(VALGRIND AND NOT BRENIX_SANITIZE)
  add_test(NAME valgrind_sample
    COMMAND ${VALGRIND} --error-exitcode=99 --leak-check=full
            --errors-for-leak-kinds=definite,possible
            $<TARGET_FILE:brenix> ${CMAKE_CURRENT_SOURCE_DIR}/examples/sample.dpg
            ${CMAKE_CURRENT_BINARY_DIR}/valgrind-sample/)
  set_tests_properties(valgrind_sample PROPERTIES LABELS valgrind)
endif()
