# The licence texts of everything the module contains (JUCE, fmt, libcurl, the three
# faces, and the GPL under which JUCE is used), compiled in for the about page.
set(ZELTH_LICENCE_FILES
    ${CMAKE_CURRENT_LIST_DIR}/../Resources/licences/JUCE.txt
    ${CMAKE_CURRENT_LIST_DIR}/../Resources/licences/fmt.txt
    ${CMAKE_CURRENT_LIST_DIR}/../Resources/licences/curl.txt
    ${CMAKE_CURRENT_LIST_DIR}/../Resources/licences/Quicksand.txt
    ${CMAKE_CURRENT_LIST_DIR}/../Resources/licences/B612.txt
    ${CMAKE_CURRENT_LIST_DIR}/../Resources/licences/NotoSansSymbols2.txt
    ${CMAKE_CURRENT_LIST_DIR}/../Resources/licences/GPL-3.txt)

juce_add_binary_data(zelth_licences
    HEADER_NAME ZelthLicences.h
    NAMESPACE ZelthLicences
    SOURCES ${ZELTH_LICENCE_FILES})
set_target_properties(zelth_licences PROPERTIES POSITION_INDEPENDENT_CODE ON)
