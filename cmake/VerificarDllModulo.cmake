# Checks a module DLL the way a host sees it (run as a test):
#   cmake -DOBJDUMP=... -DDLL=... -P cmake/VerificarDllModulo.cmake
# Exactly one export, EntryPointKELDModulo, at ordinal 1; imports from system DLLs only (the C++
# runtime, libgcc and winpthread must be linked in, never imported).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE saida RESULT_VARIABLE codigo)
if(NOT codigo EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed (${codigo})")
endif()

set(falhas "")

string(REGEX MATCH "Export Address Table -- Ordinal Base ([0-9]+)\n(([ \t]+\\[[^\n]*\n)*)" tabela "${saida}")
set(base "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\+base\\[ *[0-9]+\\]" ordinais "${CMAKE_MATCH_2}")
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[[^\n]*\n)*)" nomes "${saida}")
string(REGEX MATCHALL "\\][ \t]+[^\n]+" exportados "${CMAKE_MATCH_1}")
list(TRANSFORM exportados REPLACE "^\\][ \t]+" "")
if(NOT ordinais STREQUAL "+base[   1]" OR NOT base STREQUAL "1")
  string(APPEND falhas "  exports by ordinal: base '${base}', entries '${ordinais}' (want one, ordinal 1)\n")
endif()
if(NOT exportados STREQUAL "EntryPointKELDModulo")
  string(APPEND falhas "  exported names: '${exportados}' (want EntryPointKELDModulo alone)\n")
endif()

# What a Windows installation always has; anything else would have to ship beside the DLL.
set(sistema kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 comctl32 comdlg32 urlmon
    wininet windowscodecs shlwapi uxtheme msimg32 msvcrt ucrtbase)
string(REGEX MATCHALL "DLL Name: [^\n]+" importados "${saida}")
list(TRANSFORM importados REPLACE "^DLL Name: " "")
foreach(dll ${importados})
  string(TOLOWER "${dll}" nome)
  string(REGEX REPLACE "\\.dll$" "" nome "${nome}")
  if(NOT nome IN_LIST sistema AND NOT nome MATCHES "^api-ms-win-")
    string(APPEND falhas "  imports ${dll}, which is not a system DLL\n")
  endif()
endforeach()

if(falhas)
  message(FATAL_ERROR "${DLL}:\n${falhas}")
endif()
list(JOIN importados ", " lista)
message(STATUS "${DLL}: exports EntryPointKELDModulo at ordinal 1; imports ${lista}")
