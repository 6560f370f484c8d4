# The three faces the editor embeds, taken from Debian's font packages (all under the
# SIL Open Font Licence) and compiled into the module as binary data.
set(ZELTH_FONT_FILES
    "interface.ttf|/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf"
    "strip.otf|/usr/share/fonts/opentype/b612/B612-Regular.otf"
    "symbol.ttf|/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf")

set(_zelth_font_sources)
foreach(entry IN LISTS ZELTH_FONT_FILES)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 _name)
    list(GET entry 1 _path)
    if(NOT EXISTS "${_path}")
        message(FATAL_ERROR "Font ${_path} is missing: run scripts/dependencies.sh")
    endif()
    configure_file("${_path}" "${CMAKE_BINARY_DIR}/fonts/${_name}" COPYONLY)
    list(APPEND _zelth_font_sources "${CMAKE_BINARY_DIR}/fonts/${_name}")
endforeach()

juce_add_binary_data(zelth_fonts
    HEADER_NAME ZelthFonts.h
    NAMESPACE ZelthFonts
    SOURCES ${_zelth_font_sources})
set_target_properties(zelth_fonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
