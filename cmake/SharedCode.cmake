# The plug-in's own code and what it is compiled with, for every build that compiles it: the
# plug-in (cmake/Plugin.cmake) and the fuzzers (scripts/fuzz), which compile it again with clang.

get_filename_component(_zelth_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(GLOB_RECURSE ZELTH_SOURCES CONFIGURE_DEPENDS
    ${_zelth_root}/Source/*.cpp
    ${_zelth_root}/Source/*.h)

# Sources, headers, configuration macros and libraries of the shared code, given to `target`
# (a static library). Targets that link it see the same module headers and macros through
# zelth_use_shared_code.
function(zelth_add_shared_code target)
    target_sources(${target} PRIVATE ${ZELTH_SOURCES})
    target_include_directories(${target} PUBLIC ${_zelth_root}/Source)
    target_compile_definitions(${target}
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
    target_link_libraries(${target}
        PRIVATE
            juce::juce_audio_processors
            juce::juce_dsp
            juce::juce_gui_extra
            juce::juce_opengl
            zelth_fonts    # cmake/Fonts.cmake
            zelth_licences # cmake/Licences.cmake
            PNG::PNG
            JPEG::JPEG
        PUBLIC
            fmt::fmt
            CURL::libcurl
            Threads::Threads
            juce::juce_recommended_config_flags)
endfunction()

# Code that links the shared code directly (tests, benchmarks, fuzzers) must see the same
# module headers and configuration macros as the plug-in itself. The shared code is the
# plug-in's (Zelth) unless another library made by zelth_add_shared_code is named.
function(zelth_use_shared_code target)
    set(shared Zelth)
    if(ARGC GREATER 1)
        set(shared ${ARGV1})
    endif()
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${shared},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${shared},COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE ${shared})
endfunction()
