# Script mode: cmake/KitIncludes.cmake passes the kit as it is and stops at every include that
# reaches another floor of the house, each named with its file.
#
#   cmake -DPROJECT_DIR=<source root> -DWORK=<empty folder> -P KitIncludesTest.cmake
set(check "${PROJECT_DIR}/cmake/KitIncludes.cmake")
set(failures "")

function(run_check kit_dir)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DKIT_DIR=${kit_dir}" "-DPROJECT_DIR=${PROJECT_DIR}" -P "${check}"
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(result "${result}" PARENT_SCOPE)
    set(said "${out}${err}" PARENT_SCOPE)
endfunction()

run_check("${PROJECT_DIR}/kit")
if(NOT result EQUAL 0)
    string(APPEND failures "\nthe kit as it is was refused:\n${said}")
endif()

# Each case: a kit file of these lines, refused or kept.
set(allowed_lines
    "#include \"kit/Knob.h\""
    "#include <juce_gui_basics/juce_gui_basics.h>"
    "#include <functional>"
    "#include FT_FREETYPE_H"
    "// #include \"plugin/UndoHistory.h\" is what the kit must never do")
set(refused_lines
    "#include \"../plugin/UndoHistory.h\""
    "#include \"plugin/UndoHistory.h\""
    "  #  include \"editor/TesselEditor.h\""
    "#include <editor/TesselEditor.h>"
    "#include \"kit/../engine/DropoutEngine.h\""
    "#include <engine/DropoutEngine.h>")

set(index 0)
foreach(line IN LISTS allowed_lines refused_lines)
    math(EXPR index "${index} + 1")
    set(kit_dir "${WORK}/case${index}")
    file(REMOVE_RECURSE "${kit_dir}")
    file(WRITE "${kit_dir}/Widget.h" "#pragma once\n${line}\n")
    run_check("${kit_dir}")
    list(FIND refused_lines "${line}" refused)
    if(refused EQUAL -1 AND NOT result EQUAL 0)
        string(APPEND failures "\nrefused: ${line}\n${said}")
    elseif(NOT refused EQUAL -1)
        string(FIND "${said}" "kit/Widget.h" named)
        if(result EQUAL 0 OR named EQUAL -1)
            string(APPEND failures "\nnot refused with its file named: ${line}\n${said}")
        endif()
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
