# Writes HEADER, the bytes of SOURCE as the array NAME in namespace shell, with
# a closing NUL that is not part of the text.
#
# cmake -DSOURCE=<file> -DHEADER=<file> -DNAME=<identifier> -P embed_text.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/PellByteList.cmake)

file(READ "${SOURCE}" hex HEX)
pell_byte_list("${hex}" bytes)
pell_byte_lines("${bytes}" bytes)
cmake_path(GET SOURCE FILENAME source_name)

file(WRITE "${HEADER}" "// Written by shell/embed_text.cmake from ${source_name}; not to be edited.
#pragma once

namespace shell {

inline constexpr unsigned char ${NAME}[] = {
${bytes}0x00};

}  // namespace shell
")
