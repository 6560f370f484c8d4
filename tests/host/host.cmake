# zelth_host_tests: loads the built VST3 bundle through JUCE's own VST3 hosting,
# as a host would. It compiles its own copy of JUCE with hosting switched on.

# The plug-in's libcurl keeper in a module that the system really unloads (no unique symbols:
# GCC's are switched off, clang makes none), for the test that libcurl outlives a module that
# kept it.
add_library(zelth_curl_pin_probe MODULE
    ${CMAKE_SOURCE_DIR}/tests/host/probe/CurlPinProbe.cpp
    ${CMAKE_SOURCE_DIR}/Source/processor/update/CurlLibraryPin.cpp)
target_include_directories(zelth_curl_pin_probe PRIVATE ${CMAKE_SOURCE_DIR}/Source)
target_compile_options(zelth_curl_pin_probe PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique> -fvisibility=hidden)
target_link_libraries(zelth_curl_pin_probe PRIVATE CURL::libcurl ${CMAKE_DL_LIBS})
# The data files the plug-in reads from the all-users folder, for the program's private stand-in.
string(REPLACE ";" "|" _zelth_host_data_files "${ZELTH_DATA_FILES}")
juce_add_console_app(zelth_host_tests PRODUCT_NAME "zelth_host_tests")
file(GLOB _zelth_host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
# With the harness's check that a stray X error does not end the program, as it does not end a host.
target_sources(zelth_host_tests PRIVATE ${_zelth_host_sources} ${_zelth_test_support_sources}
    ${CMAKE_SOURCE_DIR}/tests/harness/XErrorsTest.cpp)
target_include_directories(zelth_host_tests PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/host
    ${CMAKE_SOURCE_DIR}/tests/support
    ${CMAKE_SOURCE_DIR}/Source)
target_compile_definitions(zelth_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_AU=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    ZELTH_VST3_BINARY="$<TARGET_FILE:Zelth_VST3>"
    ZELTH_CURL_PIN_PROBE="$<TARGET_FILE:zelth_curl_pin_probe>"
    ZELTH_UPDATE_HOST="${ZELTH_UPDATE_HOST}"
    ZELTH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZELTH_DATA_FILES="${_zelth_host_data_files}")
target_link_libraries(zelth_host_tests PRIVATE
    juce::juce_audio_processors # with the VST3 SDK's headers from the build's JUCE module copy
    juce::juce_dsp
    juce::juce_recommended_config_flags
    zelth_test_support
    fmt::fmt
    X11
    Xdamage
    Xtst
    PNG::PNG  # the damaged packs' pictures are written with libpng and libjpeg
    JPEG::JPEG
    ${CMAKE_DL_LIBS})
# The program's own dlopen (LibraryLoads.cpp) sees the loaded bundle's calls too.
target_link_options(zelth_host_tests PRIVATE "LINKER:--export-dynamic-symbol=dlopen")
add_dependencies(zelth_host_tests Zelth_VST3 zelth_curl_pin_probe)
gtest_discover_tests(zelth_host_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS host TIMEOUT 300 RESOURCE_LOCK display)
