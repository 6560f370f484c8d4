find_package(JUCE CONFIG REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake) # mends carried for JUCE 7.0.5; stops at another release
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)    # the image pack decoder reads PNG rows itself
find_package(JPEG REQUIRED)   # and JPEG rows
find_package(Threads REQUIRED)
