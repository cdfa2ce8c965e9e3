# Writes TABLES_CPP, the string tables as byte arrays behind embedded_table().
#
# cmake -DTABLE_DIR=<words/tables> -DTABLES_CPP=<file> -DFROM_HOST=<host> -DTO_HOST=<host>
#       -P embed_tables.cmake
#
# The tables name the product web site by FROM_HOST; a build for another site gets
# TO_HOST in its place, in keys and values alike, so that every table keeps the
# same keys. The work is done on the bytes as hex ("0x7b,"), since reading a file
# as text in CMake drops its carriage returns.

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/PellByteList.cmake)

# Every table found is embedded under its file's language code. The codes that
# the program takes are words::kLanguages; the tables test checks that each of
# them has its table.
set(apps pell splat)

string(HEX "${FROM_HOST}" from_hex)
pell_byte_list("${from_hex}" from_bytes)
string(HEX "${TO_HOST}" to_hex)
pell_byte_list("${to_hex}" to_bytes)

set(arrays "")
set(rows "")
foreach(app IN LISTS apps)
  # In the order of their codes: GLOB sorts what it finds.
  file(GLOB sources LIST_DIRECTORIES false "${TABLE_DIR}/${app}/*.json")
  foreach(source IN LISTS sources)
    get_filename_component(lang "${source}" NAME_WLE)
    file(READ "${source}" hex HEX)
    pell_byte_list("${hex}" bytes)
    if(NOT FROM_HOST STREQUAL TO_HOST)
      string(REPLACE "${from_bytes}" "${to_bytes}" bytes "${bytes}")
    endif()
    pell_byte_lines("${bytes}" bytes)
    string(MAKE_C_IDENTIFIER "${app}_${lang}" name)
    string(APPEND arrays "const unsigned char ${name}[] = {\n${bytes}0x00};\n\n")
    string(APPEND rows "    {\"${app}\", \"${lang}\", ${name}, sizeof ${name} - 1},\n")
  endforeach()
endforeach()

file(WRITE "${TABLES_CPP}.tmp" "// Written by words/embed_tables.cmake from words/tables; not to be edited.
#include <cstddef>

#include \"words/src/lib/tables.h\"

namespace words {
namespace {

// Each array ends in a NUL that is not part of the table.
${arrays}struct Table {
  std::string_view app;
  std::string_view lang;
  const unsigned char* bytes;
  std::size_t size;
};

const Table kTables[] = {
${rows}};

}  // namespace

std::optional<std::string_view> embedded_table(std::string_view app, std::string_view lang) {
  for (const Table& table : kTables) {
    if (table.app == app && table.lang == lang) {
      return std::string_view(reinterpret_cast<const char*>(table.bytes), table.size);
    }
  }
  return std::nullopt;
}

}  // namespace words
")
file(COPY_FILE "${TABLES_CPP}.tmp" "${TABLES_CPP}" ONLY_IF_DIFFERENT)
file(REMOVE "${TABLES_CPP}.tmp")
