cmake_minimum_required(VERSION 3.25)
# cmake -P: checks pell_app_identifier on a table of web addresses.
include(${CMAKE_CURRENT_LIST_DIR}/../identifier.cmake)

set(cases
  "https://pell.example.com|com.example.pell.window"
  "https://pell.example.com/|com.example.pell.window"
  "https://Pell.Example.COM/download?x=1#top|com.example.pell.window"
  "http://user@pell.example.com:8443/path|com.example.pell.window"
  "https://example.org.|org.example.window"
  "pell.example.com|com.example.pell.window"
  "https://localhost|localhost.window"
  "https://my-site.example.co.uk|uk.co.example.my-site.window"
  "|"
  "https://|"
  "https://exa mple.com|"
  "https://-bad.example.com|"
  "https://a..b|"
  "https://[::1]/|")
foreach(entry IN LISTS cases)
  string(REGEX MATCH "^([^|]*)\\|(.*)$" matched "${entry}")
  set(url "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  pell_app_identifier(actual "${url}")
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "pell_app_identifier(${url}) gave '${actual}', expected '${expected}'")
  endif()
endforeach()
