# The Windows host's test program, for the cross build and for a native Windows build.
# Expects the velkarion_host_win targets.
set(host_win_test_dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(host_win_tests
    ${host_win_test_dir}/win_check.cpp
    ${host_win_test_dir}/process_tools.cpp
    ${host_win_test_dir}/main.cpp
    ${host_win_test_dir}/host_startup_test.cpp
    ${host_win_test_dir}/hotkey_test.cpp
    ${host_win_test_dir}/window_actions_test.cpp
    $<TARGET_OBJECTS:velkarion_host_win_resources>
)
target_link_libraries(host_win_tests PRIVATE velkarion_host_win version)
