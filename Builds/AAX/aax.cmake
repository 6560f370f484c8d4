# AAX deliverable: built only where the AAX SDK is available.
# Configure with -DZELTH_AAX_SDK_PATH=/path/to/aax-sdk to build it; the plug-in
# settings (identifier, category, codes) are shared with the VST3 deliverable.
if(ZELTH_AAX_SDK_PATH)
    if(NOT EXISTS "${ZELTH_AAX_SDK_PATH}/Interfaces/AAX.h")
        message(FATAL_ERROR "ZELTH_AAX_SDK_PATH does not hold an AAX SDK: ${ZELTH_AAX_SDK_PATH}")
    endif()
    juce_set_aax_sdk_path("${ZELTH_AAX_SDK_PATH}")
    list(APPEND ZELTH_FORMATS AAX)
    message(STATUS "zelth: building the AAX plug-in with the SDK at ${ZELTH_AAX_SDK_PATH}")
else()
    message(STATUS "zelth: no AAX SDK given (ZELTH_AAX_SDK_PATH); skipping the AAX plug-in")
endif()
