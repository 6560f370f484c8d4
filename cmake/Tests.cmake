# Each folder under tests/ (but support/ and host/) is one test program of the
# shared code; tests/host is the program that loads the built VST3 bundle.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(zelth_test_support INTERFACE)
target_include_directories(zelth_test_support INTERFACE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(zelth_test_support INTERFACE GTest::gtest X11) # X11: the window tests ask the display itself
# The support code's stand-in for the name resolver must be the one that every library of
# the process calls, a loaded plug-in module's libcurl included.
target_link_options(zelth_test_support INTERFACE "LINKER:--export-dynamic-symbol=getaddrinfo")

# Areas whose tests put windows on the shared virtual display and move its one pointer:
# their tests take turns, so that no other window covers one while a test hovers it.
set(ZELTH_DISPLAY_TEST_AREAS editor plugineditor pages display)
# Areas whose tests run a second time on the SSE2 kernels.
set(ZELTH_KERNEL_PATH_TEST_AREAS ensemble reverb audiopath)

file(GLOB _zelth_test_support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
file(GLOB _zelth_test_areas LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/*)
foreach(area IN LISTS _zelth_test_areas)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${area} OR area STREQUAL "support" OR area STREQUAL "host")
        continue()
    endif()
    file(GLOB _area_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${area}/*.cpp)
    if(NOT _area_sources)
        continue()
    endif()
    set(target test_${area})
    add_executable(${target} ${_area_sources} ${_zelth_test_support_sources})
    zelth_use_shared_code(${target})
    target_link_libraries(${target} PRIVATE zelth_test_support)
    if(area STREQUAL "plugineditor")
        target_link_libraries(${target} PRIVATE X11 Xtst) # moves the real pointer
        # A browser stand-in that reports what it was started with.
        add_executable(zelth_opener_stand_in ${CMAKE_SOURCE_DIR}/tests/plugineditor/opener/OpenerStandIn.cpp)
        target_compile_definitions(${target} PRIVATE ZELTH_OPENER_STAND_IN="$<TARGET_FILE:zelth_opener_stand_in>")
        add_dependencies(${target} zelth_opener_stand_in)
    endif()
    set(_area_properties LABELS ${area} ENVIRONMENT "ZELTH_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(area IN_LIST ZELTH_DISPLAY_TEST_AREAS)
        list(APPEND _area_properties RESOURCE_LOCK display)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${_area_properties})
    # The audio code's identity tests once more on the SSE2 kernels, which a machine with
    # AVX2 otherwise never runs (the kernel path is chosen once per process).
    if(area IN_LIST ZELTH_KERNEL_PATH_TEST_AREAS)
        gtest_discover_tests(${target}
            TEST_SUFFIX ".sse2"
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS "${area};sse2" ENVIRONMENT "ZELTH_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZELTH_FORCE_SSE2=1")
    endif()
endforeach()

include(${CMAKE_SOURCE_DIR}/tests/host/host.cmake)
include(${CMAKE_SOURCE_DIR}/tests/harness/harness.cmake)

# No compile command of the build may fuse multiply-adds (see the top-level CMakeLists.txt).
add_test(NAME build.EveryCompileCommandKeepsContractionOff
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/build/contraction_off_everywhere.py ${CMAKE_BINARY_DIR}/compile_commands.json)
set_tests_properties(build.EveryCompileCommandKeepsContractionOff PROPERTIES LABELS build)
add_test(NAME build.BundleMakesNoProcessWideAllocatorCalls
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/build/no_process_wide_allocator_calls.py $<TARGET_FILE:Zelth_VST3>)
set_tests_properties(build.BundleMakesNoProcessWideAllocatorCalls PROPERTIES LABELS build)
# Every mended JUCE module is compiled from its patched copy alone (cmake/JucePatches.cmake),
# and the objects depend on the copy's files, not on JUCE's own.
add_test(NAME build.PatchedJuceModulesAreCompiledFromTheirCopy
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/build/patched_juce_modules_used.py
        ${CMAKE_BINARY_DIR}/compile_commands.json ${CMAKE_SOURCE_DIR}/cmake/patches ${ZELTH_PATCHED_JUCE_MODULES}
        ${ZELTH_SYSTEM_JUCE_MODULES})
set_tests_properties(build.PatchedJuceModulesAreCompiledFromTheirCopy PROPERTIES LABELS build)
if(CMAKE_GENERATOR STREQUAL "Ninja") # reads the dependencies ninja recorded
    add_test(NAME build.ObjectsDependOnThePatchedJuceFiles
        COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/build/patched_juce_dependencies.py
            ${CMAKE_MAKE_PROGRAM} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/cmake/patches ${ZELTH_PATCHED_JUCE_MODULES}
            ${ZELTH_SYSTEM_JUCE_MODULES})
    set_tests_properties(build.ObjectsDependOnThePatchedJuceFiles PROPERTIES LABELS build)
endif()
