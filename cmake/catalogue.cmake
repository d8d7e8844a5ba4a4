# Makes the C++ table of a translation from its .po file (GNU gettext's format), so that the
# programs carry their catalogue and need no gettext at run time:
#   cmake -DPO=po/ru.po -DOUT=catalogue_ru.inc -P cmake/catalogue.cmake
# Each translated message becomes {"msgid", "msgid_plural", {"form 0", "form 1", "form 2"}}; the
# strings keep the .po's escapes, which are C's. Fuzzy and untranslated messages are left out,
# as gettext leaves them out. The .po must declare Russian's standard Plural-Forms, which the
# program computes itself (src/common/texts.cpp).
cmake_minimum_required(VERSION 3.20)

set(plural_forms
  "Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);")

file(READ "${PO}" text)
# A CMake list splits at ";" and holds "[" and "]" apart: keep those out of its way.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "[" "<open>" text "${text}")
string(REPLACE "]" "<close>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
list(APPEND lines "")  # the end of the last message

set(entries "")
set(field "")
set(msgid "")
set(plural "")
set(fuzzy OFF)
set(header "")
macro(end_entry)
  if(msgid STREQUAL "" AND NOT field STREQUAL "")
    set(header "${form0}")
  elseif(NOT field STREQUAL "" AND NOT fuzzy)
    if(plural STREQUAL "" AND NOT form0 STREQUAL "")
      string(APPEND entries "    {\"${msgid}\", \"\", {\"${form0}\"}},\n")
    elseif(NOT plural STREQUAL "" AND NOT form0 STREQUAL "" AND NOT form1 STREQUAL ""
           AND NOT form2 STREQUAL "")
      string(APPEND entries
        "    {\"${msgid}\",\n     \"${plural}\",\n     {\"${form0}\", \"${form1}\", \"${form2}\"}},\n")
    endif()
  endif()
  set(field "")
  set(msgid "")
  set(plural "")
  set(form0 "")
  set(form1 "")
  set(form2 "")
  set(fuzzy OFF)
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^#,.*fuzzy")
    end_entry()
    set(fuzzy ON)
  elseif(line MATCHES "^msgid \"(.*)\"$")
    if(NOT field STREQUAL "")
      set(keep_fuzzy ${fuzzy})
      end_entry()
      set(fuzzy ${keep_fuzzy})
    endif()
    set(field msgid)
    set(msgid "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^msgid_plural \"(.*)\"$")
    set(field plural)
    set(plural "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^msgstr \"(.*)\"$")
    set(field form0)
    set(form0 "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^msgstr<open>([0-2])<close> \"(.*)\"$")
    set(field "form${CMAKE_MATCH_1}")
    set(form${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^\"(.*)\"$")
    string(APPEND ${field} "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "" OR line MATCHES "^#")
    if(field MATCHES "^form")
      end_entry()
    endif()
  else()
    message(FATAL_ERROR "${PO}: a line out of the format: ${line}")
  endif()
endforeach()

string(REPLACE "<semicolon>" ";" header "${header}")
string(FIND "${header}" "${plural_forms}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PO}: its header must say ${plural_forms}")
endif()

string(REPLACE "<semicolon>" ";" entries "${entries}")
string(REPLACE "<open>" "[" entries "${entries}")
string(REPLACE "<close>" "]" entries "${entries}")
set(made "// Made from ${PO} by cmake/catalogue.cmake: edit that file, not this one.\n${entries}")
# Written only when it changes, so that an unchanged catalogue compiles nothing again.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL made)
  file(WRITE "${OUT}" "${made}")
endif()
