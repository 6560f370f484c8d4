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

include(${CMAKE_CURRENT_LIST_DIR}/SharedCode.cmake)
zelth_add_shared_code(Zelth)

# Warnings for the plug-in's own code only (JUCE's module sources are left alone).
set_source_files_properties(${ZELTH_SOURCES} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wno-unused-parameter")
