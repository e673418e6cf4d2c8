# brenix.exe: PE32, GUI subsystem, statically linked, with its version record.
enable_language(RC)

set(BRENIX_CONTACT_EMAIL "" CACHE STRING "E-mail address in the version record; left out while empty")
set(BRENIX_CONTACT_URL "" CACHE STRING "Web address in the version record; left out while empty")

set(BRENIX_CONTACT_LINES "")
if(BRENIX_CONTACT_EMAIL)
  string(APPEND BRENIX_CONTACT_LINES "      VALUE \"E-mail\", \"${BRENIX_CONTACT_EMAIL}\"\n")
endif()
if(BRENIX_CONTACT_URL)
  string(APPEND BRENIX_CONTACT_LINES "      VALUE \"Web\", \"${BRENIX_CONTACT_URL}\"\n")
endif()
set(BRENIX_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/brenix.manifest)
configure_file(platform/win32.manifest.in ${BRENIX_MANIFEST} @ONLY)
configure_file(platform/win32.rc.in ${CMAKE_CURRENT_BINARY_DIR}/brenix.rc @ONLY)

target_sources(brenix_platform PRIVATE platform/win32.cpp)
add_executable(brenix WIN32 app/main_win32.cpp ${CMAKE_CURRENT_BINARY_DIR}/brenix.rc)
target_link_libraries(brenix PRIVATE brenix_app)
target_link_options(brenix PRIVATE -static -static-libgcc -static-libstdc++ -s)
