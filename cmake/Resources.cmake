# Data files that the plug-in reads from the all-users data folder.
# Each entry is a file in the build tree that the install step copies.
set(ZELTH_DATA_FILES)
file(GLOB _zelth_static_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/*.presets)
list(APPEND ZELTH_DATA_FILES ${_zelth_static_data})
