# Mends for faults of the JUCE release this project builds with. Debian's module files are never
# changed: the whole module folder is copied into the build folder, the patches are applied to
# the copy, and every JUCE target is pointed at the copy (module sources, header paths, the
# plug-in wrappers, the VST3 and LV2 SDK headers). No compile command sees Debian's folder, so
# a patched header or source is the only one of its name that any target can include.
#
# cmake/patches/<module>-<what>.patch, with paths relative to the module's folder (-p1), made
# against the JUCE release below. Adding, changing or removing one remakes the copy.

set(ZELTH_JUCE_PATCHES_MADE_FOR 7.0.5)
set(ZELTH_PATCHED_JUCE_MODULES ${CMAKE_BINARY_DIR}/juce-patched-modules)

find_program(ZELTH_PATCH_PROGRAM patch REQUIRED)
get_target_property(ZELTH_SYSTEM_JUCE_MODULES juce_core INTERFACE_JUCE_MODULE_PATH)

# CONFIGURE_DEPENDS: a patch added or removed later reconfigures an existing build folder.
file(GLOB _zelth_juce_patches CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/patches/*.patch)
list(SORT _zelth_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zelth_juce_patches})

if(NOT JUCE_VERSION VERSION_EQUAL ZELTH_JUCE_PATCHES_MADE_FOR)
    message(FATAL_ERROR
        "Found JUCE ${JUCE_VERSION} (${JUCE_DIR}, modules in ${ZELTH_SYSTEM_JUCE_MODULES}), but the "
        "mends in cmake/patches were made for JUCE ${ZELTH_JUCE_PATCHES_MADE_FOR}. Install JUCE "
        "${ZELTH_JUCE_PATCHES_MADE_FOR}, or check each patch against JUCE ${JUCE_VERSION}: delete "
        "those it no longer needs, remake the others against it, and set ZELTH_JUCE_PATCHES_MADE_FOR "
        "in cmake/JucePatches.cmake to ${JUCE_VERSION}.")
endif()

# The copy's recipe: the JUCE release, the package that installed it (a new revision of the
# same release must remake the copy), the folder's files, and the patches.
function(zelth_juce_modules_recipe patches out)
    execute_process(COMMAND dpkg-query --search ${ZELTH_SYSTEM_JUCE_MODULES}/juce_core/juce_core.h
        OUTPUT_VARIABLE owner RESULT_VARIABLE not_packaged ERROR_QUIET)
    if(NOT not_packaged AND owner MATCHES "^([^:, ]+)")
        set(package ${CMAKE_MATCH_1})
        execute_process(COMMAND dpkg-query --show "--showformat=\${Package} \${Version}" ${package}
            OUTPUT_VARIABLE package)
    else()
        # Built from source or unpacked by hand: the files' sizes and times below tell a
        # reinstalled JUCE of the same release apart.
        set(package "not from a Debian package")
    endif()
    execute_process(COMMAND find . -type f -printf "%P %s %T@\\n"
        WORKING_DIRECTORY ${ZELTH_SYSTEM_JUCE_MODULES}
        OUTPUT_VARIABLE files)
    string(REPLACE "\n" ";" files "${files}")
    list(SORT files)
    string(SHA256 files "${files}")
    set(recipe "JUCE ${JUCE_VERSION} from ${ZELTH_SYSTEM_JUCE_MODULES} (${package}), files ${files}\n")
    foreach(patch IN LISTS patches)
        file(SHA256 ${patch} digest)
        cmake_path(GET patch FILENAME name)
        string(APPEND recipe "${name} ${digest}\n")
    endforeach()
    set(${out} "${recipe}" PARENT_SCOPE)
endfunction()

# Makes the copy again unless it was made from the same recipe.
function(zelth_copy_juce_modules patches)
    zelth_juce_modules_recipe("${patches}" recipe)
    set(copy ${ZELTH_PATCHED_JUCE_MODULES})
    set(made_from "")
    if(EXISTS ${copy}/.zelth-patched)
        file(READ ${copy}/.zelth-patched made_from)
    endif()
    if(made_from STREQUAL recipe)
        return()
    endif()

    message(STATUS "Copying JUCE's modules to ${copy} and patching them")
    set(new ${copy}.new)
    file(REMOVE_RECURSE ${new})
    file(COPY ${ZELTH_SYSTEM_JUCE_MODULES}/ DESTINATION ${new})
    # file(COPY) keeps Debian's file times, which would let objects built from an earlier copy
    # (another set of patches) pass for up to date: every file of a new copy is new.
    file(GLOB_RECURSE files ${new}/*)
    file(TOUCH_NOCREATE ${files})
    foreach(patch IN LISTS patches)
        cmake_path(GET patch FILENAME name)
        string(REGEX REPLACE "-.*" "" module ${name})
        if(NOT IS_DIRECTORY ${new}/${module})
            file(REMOVE_RECURSE ${new})
            message(FATAL_ERROR "${patch} is named for the JUCE module ${module}, which "
                "${ZELTH_SYSTEM_JUCE_MODULES} does not have (patches are named <module>-<what>.patch).")
        endif()
        execute_process(
            COMMAND ${ZELTH_PATCH_PROGRAM} -p1 --fuzz=0 --batch --forward --no-backup-if-mismatch
                -d ${new}/${module} -i ${patch}
            RESULT_VARIABLE failed
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(failed)
            file(REMOVE_RECURSE ${new})
            message(FATAL_ERROR "${patch} does not apply to ${ZELTH_SYSTEM_JUCE_MODULES}/${module} "
                "(JUCE ${JUCE_VERSION}):\n${output}")
        endif()
    endforeach()
    file(WRITE ${new}/.zelth-patched "${recipe}")
    file(REMOVE_RECURSE ${copy})
    file(RENAME ${new} ${copy})
endfunction()

# Points every JUCE target made by find_package(JUCE) at the copy.
function(zelth_use_juce_modules_copy)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        foreach(property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_DIRECTORIES
                INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS INTERFACE_JUCE_MODULE_PATH)
            get_target_property(value ${target} ${property})
            if(value)
                string(REPLACE "${ZELTH_SYSTEM_JUCE_MODULES}" "${ZELTH_PATCHED_JUCE_MODULES}" value "${value}")
                set_target_properties(${target} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
    endforeach()
endfunction()

zelth_copy_juce_modules("${_zelth_juce_patches}")
zelth_use_juce_modules_copy()
