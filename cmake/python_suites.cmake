# The Python suites that run the built program. Each is a unittest module in
# tests/ with tests/ and scripts/ on its path; ctest and scripts/test both run
# them from here, so their environment is written once.
enable_testing()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# add_python_suite(NAME MODULE VAR=VALUE...): the test NAME, labelled NAME.
function(add_python_suite name module)
  add_test(NAME ${name}
    COMMAND Python3::Interpreter -m unittest -v ${module}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests)
  set_tests_properties(${name} PROPERTIES LABELS ${name} ENVIRONMENT
    "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests:${PROJECT_SOURCE_DIR}/scripts;${ARGN}")
endfunction()
