# One set of JUCE module switches, shared by every target that includes JUCE headers, so that
# the DSP library (headers only) and whoever compiles the module sources agree on every layout.
add_library(hlvd_juce_config INTERFACE)
target_compile_definitions(hlvd_juce_config INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
# Renders must be the same on every compiler and machine, so no compiler may fuse a multiply and an
# add: GCC does with -march levels that have FMA, Apple's clang does by default on arm64. This covers
# the engine and the JUCE module code it runs (filters, envelopes), wherever they are compiled.
# MSVC 2022 does not contract under /fp:precise unless /fp:contract is given.
target_compile_options(hlvd_juce_config INTERFACE
    $<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>,$<CXX_COMPILER_ID:AppleClang>>:-ffp-contract=off>
    $<$<CXX_COMPILER_ID:MSVC>:/fp:precise>)

# juce_core takes libcurl's header; the library itself is opened at the first web request, so that
# nothing built here needs it to load (the update checker says so when it cannot be opened).
target_include_directories(hlvd_juce_config INTERFACE
    $<TARGET_PROPERTY:PkgConfig::CURL,INTERFACE_INCLUDE_DIRECTORIES>)

# The modules the DSP layer may use, compiled into a static library for executables that do not
# link the plug-in (DSP tests and benchmarks). The plug-in compiles its own copy of the modules.
add_library(hlvd_juce_dsp STATIC)
target_link_libraries(hlvd_juce_dsp
    PRIVATE juce::juce_dsp juce::juce_audio_formats juce::juce_audio_basics juce::juce_core
    PUBLIC hlvd_juce_config)
target_compile_definitions(hlvd_juce_dsp PUBLIC
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_formats=1
    JUCE_MODULE_AVAILABLE_juce_dsp=1
    JUCE_STANDALONE_APPLICATION=1)
target_include_directories(hlvd_juce_dsp INTERFACE
    $<TARGET_PROPERTY:hlvd_juce_dsp,INCLUDE_DIRECTORIES>)
