# brenix.exe: PE32, GUI subsystem, statically linked, with its version record.
enable_language(RC C)

set(BRENIX_CONTACT_EMAIL "" CACHE STRING "E-mail address in the version record; left out while empty")
set(BRENIX_CONTACT_URL "" CACHE STRING "Web address in the version record; left out while empty")

set(BRENIX_CONTACT_LINES "")
if(BRENIX_CONTACT_EMAIL)
  string(APPEND BRENIX_CONTACT_LINES "      VALUE \"E-mail\", \"${BRENIX_CONTACT_EMAIL}\"\n")
endif()
if(BRENIX_CONTACT_URL)
  string(APPEND BRENIX_CONTACT_LINES "      VALUE \"Web\", \"${BRENIX_CONTACT_URL}\"\n")
endif()
set(BRENIX_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32.manifest)
configure_file(platform/win32.rc.in ${CMAKE_CURRENT_BINARY_DIR}/brenix.rc @ONLY)

target_sources(brenix_core PRIVATE platform/win32.cpp)
add_executable(brenix WIN32 platform/win32_main.cpp ${CMAKE_CURRENT_BINARY_DIR}/brenix.rc)
target_link_libraries(brenix PRIVATE brenix_core)
target_link_options(brenix PRIVATE -static -static-libgcc -static-libstdc++ -s)

# Helpers of the wine suite: a launcher that passes a raw command line through
# unchanged, and a reader of the version record through the Windows API.
add_executable(wine_launcher tests/wine_launcher.c)
add_executable(wine_version tests/wine_version.c)
target_link_libraries(wine_version PRIVATE version)
foreach(helper wine_launcher wine_version)
  target_link_options(${helper} PRIVATE -static)
endforeach()

# The suite that runs brenix.exe itself under wine.
enable_testing()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME wine
  COMMAND Python3::Interpreter -m unittest -v wine_test
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
set_tests_properties(wine PROPERTIES ENVIRONMENT "BRENIX_WINDOWS_BUILD=${CMAKE_CURRENT_BINARY_DIR}")
