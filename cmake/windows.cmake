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
set(BRENIX_ICON ${CMAKE_CURRENT_SOURCE_DIR}/platform/brenix.ico)
set(BRENIX_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/brenix.manifest)
configure_file(platform/win32.manifest.in ${BRENIX_MANIFEST} @ONLY)
configure_file(platform/win32.rc.in ${CMAKE_CURRENT_BINARY_DIR}/brenix.rc @ONLY)
# The resource compiler does not report the files the record pulls in.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/brenix.rc PROPERTIES
  OBJECT_DEPENDS "${BRENIX_MANIFEST};${BRENIX_ICON}")

add_executable(brenix WIN32 app/main_win32.cpp ${CMAKE_CURRENT_BINARY_DIR}/brenix.rc)
target_link_libraries(brenix PRIVATE brenix_app)
target_link_options(brenix PRIVATE -static -static-libgcc -static-libstdc++ -s)

# The release archive: brenix-VERSION-win32.zip with brenix.exe and a
# README.txt for Windows users, with Windows line ends.
configure_file(platform/windows-readme.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY
  NEWLINE_STYLE CRLF)
install(TARGETS brenix RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME brenix)
set(CPACK_PACKAGE_VENDOR Zorvane)
set(CPACK_PACKAGE_FILE_NAME brenix-${PROJECT_VERSION}-win32)
include(CPack)
