# The capture and paste test program for Windows: the shared machine's cases (the same source as
# the Linux build's) on the Windows message loop and timers, and the Win32 clipboard, keystrokes
# and UI Automation client on real windows. Uses googletest built from its Debian source package.
# Expects the velkarion_host_win target.
set(capture_test_dir ${CMAKE_CURRENT_LIST_DIR})
if(NOT TARGET gtest)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest googletest EXCLUDE_FROM_ALL)
endif()
add_executable(host_win_capture_tests
    ${capture_test_dir}/../host/capture_paste_test.cpp
    ${capture_test_dir}/../host/excluded_programs_test.cpp
    ${capture_test_dir}/poll_loop_win.cpp
    ${capture_test_dir}/uia_fake_test.cpp
    ${capture_test_dir}/win_capture_test.cpp
)
target_include_directories(host_win_capture_tests PRIVATE ${capture_test_dir}/../host)
target_link_libraries(host_win_capture_tests PRIVATE velkarion_host_win gtest gtest_main)
