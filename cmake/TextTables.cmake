# Text tables: every localised text of the programs comes from a table, and every table is one
# data file from which the build generates its class.
#
#   purgo_text_table(<target> <data file> [MAIN_BUNDLE | BUNDLE <C++ expression>] [INCLUDE <header>...])
#
#     Generates <Class>.h and <Class>.cpp into the build folder, adds them to <target> and makes the
#     header reachable as "<folder of the calling CMakeLists.txt>/<Class>.h". The lookup:
#       (default)     texts::TextTable, the main bundle's tables; <target> links purgo_engine_texts.
#       MAIN_BUNDLE   BundleTextTable on the main bundle, for libraries below engine/texts.
#       BUNDLE <expr> BundleTextTable on the bundle that the C++ expression yields (a
#                     platform::BundlePtr, null for none), e.g. a UI package's resource bundle;
#                     INCLUDE names the headers the expression needs.
#
# The data file is UTF-8 and named <Class>.tsv. Lines starting with "#" and empty lines are skipped.
#   @class <Class>        the class, required; its name ends in "Localizable"
#   @strings <Table>      the string table its keys live in (default <Class>); a companion class
#                         names its area's table
#   @include <header>     a header the generated header includes (types of @declare lines)
#   @declare <C++>        a member written by hand in the folder's own .cpp, declared as is
# Every other line is one text: five columns separated by single tabs (the last may be absent):
#   member   the static member (lowerCamelCase). "name[case]" instead makes a private member
#            name_case() for a member written by hand that chooses among texts; the two cases
#            "name[one]" (one text argument) and "name[many]" (one int) also give the public
#            name(const QStringList &names): no name gives "", one its text, more the count's.
#   key      the key, byte for byte; unique within the file.
#   args     "-" or "name:kind, ..." in placeholder order; kinds text (QString), int (qint64),
#            bool (passed as 0 or 1); "[name:kind]" is taken by the member but not formatted.
#            The generator refuses an English text that asks for more or other arguments.
#   English  the English text: the default when no translation has the key, and the format.
#   note     the translator note (no effect at run time).
# In key, English text and note: \n is a line feed, \t a tab, \\ a backslash and \uXXXX (or
# \U00XXXXXX) any character; write look-alike letters and no-break spaces that way. Example:
#   @class DragAndDropLocalizable
#   overlayTextWithAppName	OverlayText	appName:text, [able:bool]	Drag an application to %@’s icon.	Overlay title
#
# The generator is tools/text-table-gen, a small C++ program built before the tables.

if(NOT TARGET purgo_text_table_gen)
  add_executable(purgo_text_table_gen ${CMAKE_CURRENT_LIST_DIR}/../tools/text-table-gen/main.cpp)
  set_target_properties(purgo_text_table_gen PROPERTIES OUTPUT_NAME purgo-text-table-gen
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
  target_compile_options(purgo_text_table_gen PRIVATE -Wall -Wextra)
  set_target_properties(purgo_text_table_gen PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()

function(purgo_text_table target datafile)
  cmake_parse_arguments(ARG "MAIN_BUNDLE" "BUNDLE" "INCLUDE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "purgo_text_table: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(data ${datafile} ABSOLUTE)
  get_filename_component(class ${data} NAME_WE)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(out_dir ${PROJECT_BINARY_DIR}/generated/${folder})
  set(header ${out_dir}/${class}.h)
  set(source ${out_dir}/${class}.cpp)

  set(lookup --lookup text-table)
  if(ARG_MAIN_BUNDLE AND ARG_BUNDLE)
    message(FATAL_ERROR "purgo_text_table: MAIN_BUNDLE and BUNDLE exclude each other")
  elseif(ARG_MAIN_BUNDLE)
    set(lookup --lookup bundle --bundle "platform::Bundle::mainBundle()" --include platform/Bundle.h)
  elseif(ARG_BUNDLE)
    set(lookup --lookup bundle --bundle "${ARG_BUNDLE}")
  endif()
  foreach(inc IN LISTS ARG_INCLUDE)
    list(APPEND lookup --include ${inc})
  endforeach()

  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${data})
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND $<TARGET_FILE:purgo_text_table_gen> ${lookup} ${data} ${header} ${source} ${folder}/${class}.h
    DEPENDS purgo_text_table_gen ${data}
    COMMENT "Text table ${shown}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${source})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/generated)
  # For the check over every table (purgo_write_text_table_check): which bundle's tables hold its
  # keys, and the table's file.
  if(ARG_BUNDLE)
    set(bundle "${ARG_BUNDLE}")
  else()
    set(bundle "main")
  endif()
  string(REPLACE " " "" bundle "${bundle}")
  set_property(GLOBAL APPEND PROPERTY PURGO_TEXT_TABLES "${bundle} ${data}")
endfunction()

# Writes <build>/purgo-text-tables.txt ("<bundle> <data file>" a line, every table of the build)
# and adds the test that checks every table together: scripts/check-text-tables.sh.
function(purgo_write_text_table_check)
  get_property(tables GLOBAL PROPERTY PURGO_TEXT_TABLES)
  list(SORT tables)
  string(REPLACE ";" "\n" content "${tables}")
  file(WRITE ${PROJECT_BINARY_DIR}/purgo-text-tables.txt "${content}\n")
  if(PURGO_BUILD_TESTS)
    add_test(NAME TextTables.EveryTableHasUniqueKeysFormatsWhatItIsHandedAndIsUsed
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-text-tables.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
              $<TARGET_FILE:purgo_text_table_gen>)
    add_test(NAME TextTables.TheCheckFailsOnATwiceKeyAnUnformattedArgumentAndAnUnusedText
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/check-text-tables-test.sh $<TARGET_FILE:purgo_text_table_gen>)
  endif()
endfunction()
