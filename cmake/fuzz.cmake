# libFuzzer targets; the whole build carries the address and undefined
# behaviour sanitizers.
set(BRENIX_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
target_compile_options(brenix_core PUBLIC ${BRENIX_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_options(brenix_core PUBLIC ${BRENIX_FUZZ_FLAGS})
foreach(target command_line output_paths split)
  add_executable(${target}_fuzzer fuzz/${target}_fuzzer.cpp)
  target_link_libraries(${target}_fuzzer PRIVATE brenix_core)
  target_link_options(${target}_fuzzer PRIVATE -fsanitize=fuzzer)
endforeach()
