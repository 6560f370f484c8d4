find_package(JUCE 7.0.5 CONFIG REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake) # mends carried for this JUCE release
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)    # the image pack decoder reads PNG rows itself
find_package(JPEG REQUIRED)   # and JPEG rows
find_package(Threads REQUIRED)
