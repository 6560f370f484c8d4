# The plug-in: one shared-code library and one target per deliverable.

set(ZELTH_FORMATS)
include(${CMAKE_SOURCE_DIR}/Builds/VST3/vst3.cmake)
include(${CMAKE_SOURCE_DIR}/Builds/AAX/aax.cmake)

juce_add_plugin(Zelth
    PRODUCT_NAME "zelth"
    DESCRIPTION "zelth"
    COMPANY_NAME "quillarbor"
    COMPANY_WEBSITE "${ZELTH_WEBSITE}"
    COMPANY_EMAIL "${ZELTH_SUPPORT_EMAIL}"
    BUNDLE_ID "example.quillarbor.zelth"
    PLUGIN_MANUFACTURER_CODE Qarb
    PLUGIN_CODE Zelt
    VERSION 0.9.82
    FORMATS ${ZELTH_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Modulation Reverb
    AAX_IDENTIFIER "${ZELTH_AAX_IDENTIFIER}"
    AAX_CATEGORY ePlugInCategory_Reverb ePlugInCategory_Modulation)

file(GLOB_RECURSE ZELTH_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/Source/*.cpp
    ${CMAKE_SOURCE_DIR}/Source/*.h)
target_sources(Zelth PRIVATE ${ZELTH_SOURCES})
target_include_directories(Zelth PUBLIC ${CMAKE_SOURCE_DIR}/Source)

target_compile_definitions(Zelth
    PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        ZELTH_BUILD_ID="${ZELTH_BUILD_ID}"
        ZELTH_WEBSITE="${ZELTH_WEBSITE}"
        ZELTH_SUPPORT_EMAIL="${ZELTH_SUPPORT_EMAIL}"
        ZELTH_UPDATE_HOST="${ZELTH_UPDATE_HOST}")

target_link_libraries(Zelth
    PRIVATE
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_opengl
        zelth_fonts
        PNG::PNG
        JPEG::JPEG
    PUBLIC
        fmt::fmt
        CURL::libcurl
        Threads::Threads
        juce::juce_recommended_config_flags)

# Code that links the shared code directly (tests, benchmarks) must see the same
# module headers and configuration macros as the plug-in itself.
function(zelth_use_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Zelth,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Zelth,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Zelth)
endfunction()

# Warnings for the plug-in's own code only (JUCE's module sources are left alone).
set_source_files_properties(${ZELTH_SOURCES} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wno-unused-parameter")
