# The build's floor check (cmake/FloorCheck.cmake) on a table of one-file cases, each a file of the
# services floor: whether it is refused, and what the refusal names.
#   cmake -DCHECK=cmake/FloorCheck.cmake -DWORK=<scratch dir> -P FloorCheckTest.cmake
set(allowed "shared|services")
# name | file text | expected: "ok" or a piece of the error
set(cases
  "HigherFolder|#include \"game/round/GameState.h\"|climbs from services to round"
  "HigherFolderInAHeaderSpacedOut|  #  include \"game/scene/MainScene.h\"|climbs from services to scene"
  "AngleBrackets|#include <game/versus/PeerValue.h>|climbs from services to versus"
  "RelativePath|#include \"../round/GameState.h\"|names a relative path"
  "OwnAndLowerFolders|#include \"game/services/SocialManager.h\"\n#include \"game/shared/Helpers.h\"\n#include \"platform/engine/Event.h\"|ok"
  "CommentedOut|// #include \"game/round/GameState.h\"|ok")
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 text)
  list(GET parts 2 expected)
  string(REPLACE "\\n" "\n" text "${text}")
  set(file "${WORK}/${name}.h")
  set(stamp "${WORK}/${name}.checked")
  file(WRITE "${file}" "#pragma once\n${text}\n")
  file(REMOVE "${stamp}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFLOOR=services "-DALLOWED=${allowed}" "-DFILES=${file}"
                          "-DGAME_FLOORS=shared < services" "-DSTAMP=${stamp}" -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\n]+" " " said "${out}${err}")
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0 OR NOT EXISTS "${stamp}")
      message(SEND_ERROR "${name}: refused, but the include is allowed: ${said}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${said}" "${name}.h:" names_file)
    string(FIND "${said}" "${expected}" names_fault)
    if(result EQUAL 0 OR EXISTS "${stamp}" OR names_file EQUAL -1 OR names_fault EQUAL -1)
      message(SEND_ERROR "${name}: expected a refusal naming the file and \"${expected}\"; got ${result}: ${said}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the floor check went wrong")
endif()
