# Everything comes from the system's packages; nothing is vendored.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl) # its header; the library is opened when used
find_package(nlohmann_json 3.10 REQUIRED) # the update list: an iterative parser for outside JSON
# The parser every document from outside (a host's state, a preset file) passes first.
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)

# hlvd_sodium and hlvd_expat: a target whose HLVD_OWN_COPIES property is true (the plug-in's module)
# links the system's static archives, which Debian builds as position-independent code, so that a
# bundle copied to another desktop needs neither library there; every other target links the shared
# libraries.
foreach(lib IN ITEMS sodium expat)
    string(TOUPPER ${lib} prefix)
    find_library(HLVD_${prefix}_ARCHIVE NAMES lib${lib}.a HINTS ${${prefix}_LIBRARY_DIRS} REQUIRED)
    add_library(hlvd_${lib} INTERFACE)
    target_include_directories(hlvd_${lib} INTERFACE
        $<TARGET_PROPERTY:PkgConfig::${prefix},INTERFACE_INCLUDE_DIRECTORIES>)
    target_link_libraries(hlvd_${lib} INTERFACE
        $<IF:$<BOOL:$<TARGET_PROPERTY:HLVD_OWN_COPIES>>,${HLVD_${prefix}_ARCHIVE},PkgConfig::${prefix}>)
endforeach()

if(HLVD_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(HLVD_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
