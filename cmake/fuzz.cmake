# libFuzzer targets; the whole build carries the address and undefined
# behaviour sanitizers.
set(BRENIX_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
foreach(floor brenix_platform brenix_io brenix_dpg brenix_app)
  target_compile_options(${floor} PUBLIC ${BRENIX_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
  target_link_options(${floor} PUBLIC ${BRENIX_FUZZ_FLAGS})
endforeach()
foreach(target command_line analysis output_paths split)
  add_executable(${target}_fuzzer fuzz/${target}_fuzzer.cpp)
  target_link_libraries(${target}_fuzzer PRIVATE brenix_app)
  target_link_options(${target}_fuzzer PRIVATE -fsanitize=fuzzer)
endforeach()
