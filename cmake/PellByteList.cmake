# C array text of a file's bytes, for the scripts that embed files at build time.
# The bytes go through hex ("0x7b,"), since reading a file as text in CMake drops
# its carriage returns.

# pell_byte_list(HEX OUT): the hex digits that string(HEX) or file(READ ... HEX)
# give, as "0x7b,0x22," and so on.
function(pell_byte_list hex out)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# pell_byte_lines(BYTES OUT): a byte list broken into lines of sixteen.
function(pell_byte_lines bytes out)
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_of_bytes)
  string(REGEX REPLACE "(${line_of_bytes})" "\\1\n" lines "${bytes}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
