# Everything comes from the system's packages; nothing is vendored.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(nlohmann_json 3.10 REQUIRED) # the update list: an iterative parser for outside JSON
# The parser every document from outside (a host's state, a preset file) passes first.
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)

if(HLVD_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(HLVD_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
