# The suite that runs brenix.exe itself under wine, with its two helpers: a
# launcher that passes a raw command line through unchanged, and a reader of
# the version record through the Windows API.
enable_language(C)
add_executable(wine_launcher tests/wine_launcher.c)
add_executable(wine_version tests/wine_version.c)
target_link_libraries(wine_version PRIVATE version)
foreach(helper wine_launcher wine_version)
  target_link_options(${helper} PRIVATE -static)
endforeach()

enable_testing()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME wine
  COMMAND Python3::Interpreter -m unittest -v wine_test
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
set_tests_properties(wine PROPERTIES LABELS wine ENVIRONMENT
  "PYTHONPATH=${CMAKE_CURRENT_SOURCE_DIR}/tests:${CMAKE_CURRENT_SOURCE_DIR}/scripts;BRENIX_WINDOWS_BUILD=${CMAKE_CURRENT_BINARY_DIR}")
