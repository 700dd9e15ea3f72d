# Embedded fonts and images. The fonts are fetched by tools/fetch-fonts.sh (not committed);
# the images are this project's own art, drawn by tools/art and committed.
set(HLVD_FONT_DIR "${PROJECT_SOURCE_DIR}/resources/fonts")
set(HLVD_RESOURCE_FILES
    "${HLVD_FONT_DIR}/DMSans-Regular.ttf"
    "${HLVD_FONT_DIR}/DMSans-Bold.ttf")
file(GLOB HLVD_IMAGE_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/images/*")
list(APPEND HLVD_RESOURCE_FILES ${HLVD_IMAGE_FILES})

foreach(file IN LISTS HLVD_RESOURCE_FILES)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "Missing resource ${file}. Run tools/fetch-fonts.sh first "
                            "(it fetches the DM Sans fonts from the npm registry).")
    endif()
endforeach()

juce_add_binary_data(hlvd_resources
    HEADER_NAME HLVDBinaryData.h
    NAMESPACE HLVDBinaryData
    SOURCES ${HLVD_RESOURCE_FILES})
set_target_properties(hlvd_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
