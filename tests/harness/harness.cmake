# test_harness checks what tests/support promises every test program. Here: a stand-in for a
# system that refuses the programs' namespaces, under which the program must name the cause
# once and fail only the tests that need them; and the start of the private display's window
# manager, which must either work or stop with its cause.
add_library(zelth_refused_namespaces MODULE ${CMAKE_SOURCE_DIR}/tests/harness/RefusedNamespaces.c)
target_link_libraries(zelth_refused_namespaces PRIVATE ${CMAKE_DL_LIBS})
foreach(step unshare uid_map loopback)
    add_test(NAME harness.RefusedNamespaces.${step}
        COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/harness/refused_namespaces.py
            $<TARGET_FILE:test_harness> $<TARGET_FILE:zelth_refused_namespaces> ${step})
    set_tests_properties(harness.RefusedNamespaces.${step} PROPERTIES LABELS harness)
endforeach()
foreach(start ends slow)
    add_test(NAME harness.WindowManagerStart.${start}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/window_manager_start.sh ${CMAKE_SOURCE_DIR}/scripts/with-window-manager.sh ${start})
    set_tests_properties(harness.WindowManagerStart.${start} PROPERTIES LABELS harness)
endforeach()
