find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)    # the image pack decoder reads PNG rows itself
find_package(Threads REQUIRED)
