# Mends for faults of the JUCE release this project builds with. Debian's module files are never
# changed: a module that needs a mend is copied into the build folder, patched there (again
# whenever a patch is added, changed or removed), and every target that compiles the module's
# sources (plug-in, tests, benchmarks, the host test program) takes them from the copy.
#
# cmake/patches/<module>-<what>.patch, with paths relative to the module's folder (-p1).

find_program(ZELTH_PATCH_PROGRAM patch REQUIRED)

set(ZELTH_PATCHED_JUCE_MODULES ${CMAKE_BINARY_DIR}/juce-patched-modules)

# Copies `module` from Debian's module folder into the build folder and applies its patches.
function(zelth_patch_juce_module module)
    # CONFIGURE_DEPENDS: a patch added or removed later reconfigures an existing build folder.
    file(GLOB patches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/patches/${module}-*.patch)
    list(SORT patches)
    set(copy ${ZELTH_PATCHED_JUCE_MODULES}/${module})
    if(NOT patches)
        file(REMOVE_RECURSE ${copy}) # a copy left from an earlier patch must not be built
        return()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    get_target_property(system_modules ${module} INTERFACE_JUCE_MODULE_PATH)
    set(source ${system_modules}/${module})

    # What the copy was made from: the module's place and the patches' contents.
    set(recipe "JUCE ${JUCE_VERSION} ${source}\n")
    foreach(patch IN LISTS patches)
        file(SHA256 ${patch} digest)
        string(APPEND recipe "${patch} ${digest}\n")
    endforeach()
    set(stamp ${copy}/.zelth-patched)
    if(EXISTS ${stamp})
        file(READ ${stamp} made_from)
        if(made_from STREQUAL recipe)
            return()
        endif()
    endif()

    file(REMOVE_RECURSE ${copy})
    file(COPY ${source} DESTINATION ${ZELTH_PATCHED_JUCE_MODULES})
    # file(COPY) keeps Debian's old times, which would let objects built from an earlier copy
    # (another set of patches) pass for up to date: the module's compiled units get new times.
    # Its headers keep Debian's, as GCC's #pragma once takes a copied header for the system's
    # one only when contents and times both match, and JUCE's headers reach both.
    file(GLOB units ${copy}/*.cpp ${copy}/*.mm)
    file(TOUCH_NOCREATE ${units})
    foreach(patch IN LISTS patches)
        execute_process(
            COMMAND ${ZELTH_PATCH_PROGRAM} -p1 --batch --forward --no-backup-if-mismatch -d ${copy} -i ${patch}
            RESULT_VARIABLE failed
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(failed)
            file(REMOVE_RECURSE ${copy})
            message(FATAL_ERROR "${patch} does not apply to ${source} (JUCE ${JUCE_VERSION}):\n${output}")
        endif()
    endforeach()
    file(WRITE ${stamp} "${recipe}")
endfunction()

# Points every target made from `module`'s files at the patched copy.
function(zelth_use_patched_juce_module module)
    get_target_property(system_modules ${module} INTERFACE_JUCE_MODULE_PATH)
    set(copy ${ZELTH_PATCHED_JUCE_MODULES}/${module})
    if(NOT EXISTS ${copy})
        return()
    endif()
    get_property(built DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS built)
        if(NOT target MATCHES "^${module}(_.*)?$")
            continue()
        endif()
        foreach(property INTERFACE_SOURCES INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
            get_target_property(files ${target} ${property})
            if(files)
                string(REPLACE "${system_modules}/${module}/" "${copy}/" files "${files}")
                set_target_properties(${target} PROPERTIES ${property} "${files}")
            endif()
        endforeach()
    endforeach()
    set_target_properties(${module} PROPERTIES INTERFACE_JUCE_MODULE_PATH ${ZELTH_PATCHED_JUCE_MODULES})
endfunction()

if(JUCE_VERSION VERSION_EQUAL 7.0.5)
    foreach(module juce_audio_plugin_client juce_graphics juce_gui_basics juce_opengl)
        zelth_patch_juce_module(${module})
        zelth_use_patched_juce_module(${module})
    endforeach()
endif()
