# VST3 deliverable: always built.
list(APPEND ZELTH_FORMATS VST3)
