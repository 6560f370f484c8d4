# Data files that the plug-in reads from the all-users data folder.
# Each entry is a file in the build tree that the install step copies.
set(ZELTH_DATA_FILES)
file(GLOB _zelth_static_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/*.presets)
list(APPEND ZELTH_DATA_FILES ${_zelth_static_data})

# The image pack is drawn by a small program of this project at build time.
juce_add_console_app(zelth_pack_generator PRODUCT_NAME "zelth_pack_generator")
file(GLOB _zelth_pack_generator_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/Resources/generator/*.cpp
    ${CMAKE_SOURCE_DIR}/Resources/generator/*.h)
# It places everything from the editor's own tables and writes with the editor's own face,
# so the pictures and the widgets over them cannot drift apart.
target_sources(zelth_pack_generator PRIVATE ${_zelth_pack_generator_sources}
    ${CMAKE_SOURCE_DIR}/Source/editor/EditorTables.cpp
    ${CMAKE_SOURCE_DIR}/Source/editor/Fonts.cpp)
target_include_directories(zelth_pack_generator PRIVATE ${CMAKE_SOURCE_DIR}/Source)
set_source_files_properties(${_zelth_pack_generator_sources} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wno-unused-parameter")
target_compile_definitions(zelth_pack_generator PRIVATE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0)
target_link_libraries(zelth_pack_generator PRIVATE
    juce::juce_graphics
    zelth_fonts
    juce::juce_recommended_config_flags)

set(ZELTH_IMAGE_PACK ${CMAKE_BINARY_DIR}/Resources/zelth.pak)
# Beside the pack it writes pictures of the assembled editor to build/screenshots for review.
add_custom_command(OUTPUT ${ZELTH_IMAGE_PACK}
    COMMAND zelth_pack_generator ${ZELTH_IMAGE_PACK} ${CMAKE_BINARY_DIR}/screenshots
    DEPENDS zelth_pack_generator
    COMMENT "Drawing the image pack zelth.pak"
    VERBATIM)
add_custom_target(zelth_image_pack ALL DEPENDS ${ZELTH_IMAGE_PACK})
list(APPEND ZELTH_DATA_FILES ${ZELTH_IMAGE_PACK})
