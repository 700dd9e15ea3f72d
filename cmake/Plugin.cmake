# The plug-in: shared code (a static library made by juce_add_plugin) plus one target per format.
include(${PROJECT_SOURCE_DIR}/plugin/Sources.cmake)
include(${PROJECT_SOURCE_DIR}/editor/Sources.cmake)
include(${PROJECT_SOURCE_DIR}/kit/Sources.cmake)
include(${PROJECT_SOURCE_DIR}/update/Sources.cmake)

# Both off by default, so that CI and the tests never write outside the build folder.
option(HLVD_COPY_VST3 "Copy the VST3 bundle to HLVD_VST3_COPY_DIR after every build" OFF)
set(HLVD_VST3_COPY_DIR "$ENV{HOME}/.vst3" CACHE PATH "Where HLVD_COPY_VST3 puts the VST3 bundle")

set(HLVD_FORMATS VST3)
if(HLVD_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${HLVD_AAX_SDK_PATH}")
    list(APPEND HLVD_FORMATS AAX)
endif()

juce_add_plugin(HalvaneDropout
    PRODUCT_NAME "Halvane Dropout Effect"
    COMPANY_NAME "Brevmoor"
    BUNDLE_ID "com.brevmoor.halvanedropout"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Brvm
    PLUGIN_CODE Hlvn
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD ${HLVD_COPY_VST3}
    VST3_COPY_DIR "${HLVD_VST3_COPY_DIR}"
    VST3_CATEGORIES Fx Distortion
    AAX_CATEGORY AAX_ePlugInCategory_Modulation
    FORMATS ${HLVD_FORMATS})

target_sources(HalvaneDropout PRIVATE
    ${HLVD_PLUGIN_SOURCES} ${HLVD_EDITOR_SOURCES} ${HLVD_UPDATE_SOURCES})
target_include_directories(HalvaneDropout PUBLIC ${PROJECT_SOURCE_DIR})
include(Kit)             # hlvd_kit: kit/, built where plugin/ and editor/ cannot be reached

target_compile_definitions(HalvaneDropout PUBLIC
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=0)

target_link_libraries(HalvaneDropout
    PRIVATE
        hlvd_kit
        hlvd_resources
        hlvd_notices
        hlvd_expat
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_cryptography
        nlohmann_json::nlohmann_json
    PUBLIC
        hlvd_dsp
        hlvd_juce_config
        hlvd_sodium
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

hlvd_warn(HalvaneDropout)

# Tests link the shared code directly; give them what JUCE's own format targets get.
add_library(hlvd_plugin_for_tests INTERFACE)
target_link_libraries(hlvd_plugin_for_tests INTERFACE HalvaneDropout)
target_include_directories(hlvd_plugin_for_tests INTERFACE
    $<TARGET_PROPERTY:HalvaneDropout,INCLUDE_DIRECTORIES>)
target_compile_definitions(hlvd_plugin_for_tests INTERFACE
    $<TARGET_PROPERTY:HalvaneDropout,COMPILE_DEFINITIONS>)

set(HLVD_VST3_BUNDLE
    "$<TARGET_FILE_DIR:HalvaneDropout_VST3>/../.."
    CACHE INTERNAL "")
