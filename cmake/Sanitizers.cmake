# HLVD_SANITIZE=thread (or address, undefined, address,undefined) instruments everything built in
# this build folder, JUCE's module code included. With gcc the runtime is a shared library, so the
# plug-in targets still link; clang cannot do that (see cmake/Fuzzers.cmake).
set(HLVD_SANITIZE "" CACHE STRING "Sanitizers for every target of this build folder, e.g. thread")

if(HLVD_SANITIZE)
    add_compile_options(-fsanitize=${HLVD_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${HLVD_SANITIZE})
    if(HLVD_SANITIZE MATCHES "thread")
        # Debug JUCE tracks open gestures in a plain bool per parameter, a debugging aid that is
        # itself racy when a host thread and the editor touch one parameter at once.
        add_compile_definitions(JUCE_DISABLE_AUDIOPROCESSOR_BEGIN_END_GESTURE_CHECKING=1)
    endif()
endif()
