# Embeds the tables as a build for another product site would, and checks that
# the site's host replaced pell.example.com in keys and values alike.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DTABLE_DIR=${TABLE_DIR} -DTABLES_CPP=${WORK_DIR}/tables.cpp
          -DFROM_HOST=pell.example.com -DTO_HOST=get.pell.test:8443 -P ${EMBED_SCRIPT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "embedding failed: ${result}")
endif()
file(READ "${WORK_DIR}/tables.cpp" cpp)
# The byte lists are broken into lines; compare them without the line breaks.
string(REPLACE "\n" "" cpp "${cpp}")

function(byte_list text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

byte_list("pell.example.com" old_host)
string(FIND "${cpp}" "${old_host}" found)
if(NOT found EQUAL -1)
  message(FATAL_ERROR "pell.example.com is still in an embedded table")
endif()
byte_list("\"Get Pell %@ at get.pell.test:8443\": \"Get Pell %@ at get.pell.test:8443\",\r\n" member)
string(FIND "${cpp}" "${member}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the embedded English table lacks the member with the new host")
endif()
string(FIND "${cpp}" "{\"splat\", \"zh-Hant\", splat_zh_Hant, sizeof splat_zh_Hant - 1}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "tables.cpp lacks the row of splat/zh-Hant")
endif()
