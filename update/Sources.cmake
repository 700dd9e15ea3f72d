set(HLVD_UPDATE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UpdateList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Platform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DownloadFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DownloadFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModulePin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateJob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateChecker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateOverlay.cpp)

# The maker's update service. The default key is the project's own (its private half is not in
# this repository); a release build passes the maker's.
set(HLVD_UPDATE_HOST "download.brevmoor.com" CACHE STRING
    "The maker's download host; the update list is https://<host>/updates/manifest.json")
set(HLVD_UPDATE_PUBLIC_KEY "beab98475a3249d57ac0155f917446a2b82afa59b94bc48d96b34f8be4302401" CACHE STRING
    "Ed25519 public key (64 lower-case hexadecimal digits) that verifies the update list")
set(HLVD_MAKER_HOME_PAGE "https://www.brevmoor.com/" CACHE STRING
    "The maker's home page (https), opened when a release names no page and shown in the About box")
set(HLVD_MANUAL_PAGE "https://www.brevmoor.com/manuals/halvane-dropout-effect/" CACHE STRING
    "The plug-in's online manual (https), opened by the window's help key")

string(LENGTH "${HLVD_UPDATE_PUBLIC_KEY}" hlvd_key_length)
if(NOT HLVD_UPDATE_PUBLIC_KEY MATCHES "^[0-9a-f]+$" OR NOT hlvd_key_length EQUAL 64)
    message(FATAL_ERROR "HLVD_UPDATE_PUBLIC_KEY must be 64 lower-case hexadecimal digits")
endif()
if(NOT HLVD_UPDATE_HOST MATCHES "^[a-z0-9.-]+$")
    message(FATAL_ERROR "HLVD_UPDATE_HOST must be a lower-case host name")
endif()
if(NOT HLVD_MAKER_HOME_PAGE MATCHES "^https://[^ \"]+$")
    message(FATAL_ERROR "HLVD_MAKER_HOME_PAGE must be an https address")
endif()
# The framework opens a browser through a shell on Linux: no character a shell reads inside quotes.
if(NOT HLVD_MANUAL_PAGE MATCHES "^https://[A-Za-z0-9._~:/?#@&+,=%-]+$")
    message(FATAL_ERROR "HLVD_MANUAL_PAGE must be an https address of letters, digits and ._~:/?#@&+,=%-")
endif()

set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/UpdateSettings.cpp PROPERTIES COMPILE_DEFINITIONS
    "HLVD_UPDATE_PUBLIC_KEY=\"${HLVD_UPDATE_PUBLIC_KEY}\";HLVD_UPDATE_HOST=\"${HLVD_UPDATE_HOST}\";HLVD_MAKER_HOME_PAGE=\"${HLVD_MAKER_HOME_PAGE}\";HLVD_MANUAL_PAGE=\"${HLVD_MANUAL_PAGE}\"")
