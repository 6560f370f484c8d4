# `cmake --install` puts the VST3 bundle into the user's VST3 folder and the data
# files into the all-users data folder, where the processor looks for them.
if(DEFINED ENV{HOME})
    set(_zelth_default_vst3_dir "$ENV{HOME}/.vst3")
else()
    set(_zelth_default_vst3_dir "/usr/local/lib/vst3")
endif()
set(ZELTH_VST3_INSTALL_DIR "${_zelth_default_vst3_dir}" CACHE PATH "Where the VST3 bundle is installed")
set(ZELTH_DATA_INSTALL_DIR "/opt/quillarbor/zelth" CACHE PATH "The all-users data folder of the plug-in")

install(DIRECTORY "${CMAKE_BINARY_DIR}/Zelth_artefacts/$<CONFIG>/VST3/zelth.vst3" DESTINATION "${ZELTH_VST3_INSTALL_DIR}"
        USE_SOURCE_PERMISSIONS COMPONENT zelth_vst3)
if(ZELTH_DATA_FILES)
    install(FILES ${ZELTH_DATA_FILES} DESTINATION "${ZELTH_DATA_INSTALL_DIR}" COMPONENT zelth_data)
endif()
