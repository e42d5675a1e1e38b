# Run by the build (cmake -P) over every file of one floor of game/: an include may name only the
# floor's own folder or a floor below it. Headers are checked too, since a header-only include
# that climbs would otherwise build.
#   -DFLOOR=round -DALLOWED="shared|services|..." -DFILES="a.h|b.cpp|..." -DSTAMP=path
string(REPLACE "|" ";" allowed "${ALLOWED}")
string(REPLACE "|" ";" files "${FILES}")
set(faults "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]game/([A-Za-z_]+)/")
      list(FIND allowed "${CMAKE_MATCH_1}" at)
      if(at EQUAL -1)
        string(STRIP "${line}" line)
        string(APPEND faults "\n  ${file}: ${line} climbs from ${FLOOR} to ${CMAKE_MATCH_1}")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
      string(STRIP "${line}" line)
      string(APPEND faults "\n  ${file}: ${line} names a relative path (write game/<folder>/...)")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "An include climbs the floors of game/ (bottom to top: ${GAME_FLOORS})."
                      " A floor includes only itself and the floors below; where an upper part must answer a"
                      " lower one, the lower floor owns an event or a small interface.${faults}")
endif()
file(WRITE "${STAMP}" "")
