# Values fixed when the product is built.

set(ZELTH_BUILD_ID "4f1c2a9e7b3d5c8e0a6f2b4d9c1e3a5b7d8f0c2e"
    CACHE STRING "Build identifier: 40 lower-case hexadecimal digits")
if(NOT ZELTH_BUILD_ID MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "ZELTH_BUILD_ID must be lower-case hexadecimal, got '${ZELTH_BUILD_ID}'")
endif()
string(LENGTH "${ZELTH_BUILD_ID}" _zelth_build_id_length)
if(NOT _zelth_build_id_length EQUAL 40)
    message(FATAL_ERROR "ZELTH_BUILD_ID must have exactly 40 digits, got ${_zelth_build_id_length}")
endif()

set(ZELTH_WEBSITE "https://quillarbor.example" CACHE STRING "Maker's web site (pages the editor opens)")
set(ZELTH_SUPPORT_EMAIL "support@quillarbor.example" CACHE STRING "Maker's support address")
# It goes into the code as a string literal and is shown on the about page.
if(NOT ZELTH_SUPPORT_EMAIL MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "ZELTH_SUPPORT_EMAIL must be a plain e-mail address, got '${ZELTH_SUPPORT_EMAIL}'")
endif()
set(ZELTH_UPDATE_HOST "https://updates.quillarbor.example" CACHE STRING "Host of the update and news feed")
set(ZELTH_AAX_IDENTIFIER "example.quillarbor.fx.zelth" CACHE STRING "AAX effect identifier")

set(ZELTH_AAX_SDK_PATH "" CACHE PATH "AAX SDK folder; the AAX plug-in is built only when this is set")

option(ZELTH_BUILD_TESTS "Build the test programs" ON)
option(ZELTH_BUILD_BENCHMARKS "Build the benchmarks" ON)
