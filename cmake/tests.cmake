enable_testing()
find_package(GTest REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_executable(brenix_unit_tests
  app/command_line_test.cpp
  app/output_file_test.cpp
  app/output_paths_test.cpp
  dpg/header_test.cpp
  dpg/stream_copy_test.cpp
  dpg/stream_info_test.cpp
  tests/temp_dir.cpp)
target_link_libraries(brenix_unit_tests PRIVATE brenix_core GTest::gtest GTest::gtest_main)
gtest_discover_tests(brenix_unit_tests)

enable_language(C)
add_library(fault_shim SHARED tests/fault_shim.c)
target_compile_options(fault_shim PRIVATE -Wno-pedantic)
target_link_libraries(fault_shim PRIVATE dl)

add_test(NAME end_to_end
  COMMAND Python3::Interpreter -m unittest -v end_to_end_test
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
set_tests_properties(end_to_end PROPERTIES ENVIRONMENT "BRENIX=$<TARGET_FILE:brenix>;BRENIX_FAULT_SHIM=$<TARGET_FILE:fault_shim>")

add_test(NAME real_media
  COMMAND Python3::Interpreter -m unittest -v real_media_test
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
set_tests_properties(real_media PROPERTIES ENVIRONMENT "BRENIX=$<TARGET_FILE:brenix>")

# A memcheck run of the real program on the bundled sample (not under the
# sanitizers, whose runtime valgrind cannot host).
find_program(VALGRIND valgrind)
if(VALGRIND AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  add_test(NAME valgrind_sample
    COMMAND ${VALGRIND} --error-exitcode=99 --leak-check=full
            --errors-for-leak-kinds=definite,possible
            $<TARGET_FILE:brenix> ${CMAKE_CURRENT_SOURCE_DIR}/examples/sample.dpg
            ${CMAKE_CURRENT_BINARY_DIR}/valgrind-sample/)
endif()
