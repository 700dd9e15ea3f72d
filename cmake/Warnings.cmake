# Warnings for our own sources only: JUCE's module sources compile inside the same targets and
# keep their own flags.
set(HLVD_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-missing-field-initializers)

# Turns the warnings on for every source of `target` that lives in this repository.
function(hlvd_warn target)
    get_target_property(sources ${target} SOURCES)
    foreach(src IN LISTS sources)
        get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
        if(abs MATCHES "^${PROJECT_SOURCE_DIR}/" AND NOT abs MATCHES "^${CMAKE_BINARY_DIR}/")
            set_property(SOURCE "${abs}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${HLVD_WARNING_FLAGS})
        endif()
    endforeach()
endfunction()
