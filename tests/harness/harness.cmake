# test_harness checks what tests/support promises every test program. Here: the start of the
# private display's window manager, which must either work or stop with its cause.
foreach(start ends slow)
    add_test(NAME harness.WindowManagerStart.${start}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/window_manager_start.sh ${CMAKE_SOURCE_DIR}/scripts/with-window-manager.sh ${start})
    set_tests_properties(harness.WindowManagerStart.${start} PROPERTIES LABELS harness)
endforeach()
