# Warnings for our own sources only; JUCE's module sources compile with their own flags.
add_library(hlvd_warnings INTERFACE)
target_compile_options(hlvd_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-missing-field-initializers)
