# Writes HEADER, the bytes of SOURCE as the array NAME in namespace shell, with
# a closing NUL that is not part of the text.
#
# cmake -DSOURCE=<file> -DHEADER=<file> -DNAME=<identifier> -P embed_text.cmake
#
# The bytes go through hex, since reading a file as text in CMake drops its
# carriage returns.

file(READ "${SOURCE}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_of_bytes)
string(REGEX REPLACE "(${line_of_bytes})" "\\1\n" bytes "${bytes}")
cmake_path(GET SOURCE FILENAME source_name)

file(WRITE "${HEADER}" "// Written by shell/embed_text.cmake from ${source_name}; not to be edited.
#pragma once

namespace shell {

inline constexpr unsigned char ${NAME}[] = {
${bytes}0x00};

}  // namespace shell
")
