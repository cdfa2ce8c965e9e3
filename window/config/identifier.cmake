# pell_app_identifier(<out> <url>): the application identifier for a product web site:
# its host name's labels in reverse order, then ".window"
# ("https://pell.example.com/x" -> "com.example.pell.window"). <out> is empty when the
# address names no host.
function(pell_app_identifier out url)
  string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" host "${url}")
  string(REGEX REPLACE "[/?#].*$" "" host "${host}")
  string(REGEX REPLACE "^.*@" "" host "${host}")
  string(REGEX REPLACE ":[0-9]*$" "" host "${host}")
  string(REGEX REPLACE "\\.$" "" host "${host}")
  string(TOLOWER "${host}" host)
  if(NOT host MATCHES "^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*$")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "." ";" labels "${host}")
  list(REVERSE labels)
  list(JOIN labels "." reversed)
  set(${out} "${reversed}.window" PARENT_SCOPE)
endfunction()
