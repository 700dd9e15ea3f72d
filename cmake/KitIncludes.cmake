# Script mode: fails when a file of the widget kit includes a file of the project outside kit/.
# The kit's include root holds kit/ alone, but it cannot stop a path that climbs out beside the
# including file ("../plugin/UndoHistory.h"), nor a header that no kit source includes and only the
# editor compiles.
#
#   cmake -DKIT_DIR=<kit folder> -DPROJECT_DIR=<source root> [-DSTAMP=<file>] -P KitIncludes.cmake
file(GLOB files "${KIT_DIR}/*.h" "${KIT_DIR}/*.cpp")
set(outside "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*).*$" "\\1\\2" include "${line}")
        string(SUBSTRING "${include}" 0 1 form)
        string(SUBSTRING "${include}" 1 -1 path)
        if(path MATCHES "(^|/)\\.\\.(/|$)")
            set(leaves TRUE)
        elseif(form STREQUAL "\"")
            # Our own headers are named from the root: a quoted name outside kit/ is another floor's.
            if(path MATCHES "^kit/")
                set(leaves FALSE)
            else()
                set(leaves TRUE)
            endif()
        elseif(NOT path MATCHES "^kit/" AND EXISTS "${PROJECT_DIR}/${path}")
            set(leaves TRUE)
        else()
            set(leaves FALSE)
        endif()
        if(leaves)
            get_filename_component(name "${file}" NAME)
            string(APPEND outside "\n  kit/${name}: ${line}")
        endif()
    endforeach()
endforeach()

if(outside)
    message(FATAL_ERROR "The widget kit includes only kit/ and the framework:${outside}")
endif()
if(STAMP)
    file(TOUCH "${STAMP}")
endif()
