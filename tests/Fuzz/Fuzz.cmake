# The libFuzzer target of the manager's commands: the command reader, and the
# simulator's handling of them on the GPU study (clang only); see
# `make fuzz`.
add_executable(manager_command_fuzz ${PROJECT_SOURCE_DIR}/tests/Fuzz/ManagerCommandFuzz.cpp
  ${PROJECT_SOURCE_DIR}/tests/Support/TempFolder.cpp)
target_include_directories(manager_command_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(manager_command_fuzz PRIVATE gpusim_engine gpusim_gpu_study)
target_link_options(manager_command_fuzz PRIVATE -fsanitize=fuzzer)
set_target_properties(manager_command_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
