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

include(cmake/python_suites.cmake)
add_python_suite(wine wine_test BRENIX_WINDOWS_BUILD=${CMAKE_CURRENT_BINARY_DIR})
