// Data embedded in the library (the view's background pictures), found by name. The bytes are
// linked in by cmake/KeldEmbed.cmake (an .incbin in a generated source: the same on ELF and PE,
// no resource compiler), and registered by an explicit call of the generated registration
// function, never by a static constructor (a static library drops an object file nothing
// references).
#pragma once

#include "platform/core/UnicodeString.h"

#include <cstddef>
#include <optional>
#include <span>

using TResourceData = std::span<const std::byte>;

// Registers (or replaces) Name. The data must stay valid for the whole process (it is linked in).
void RegisterResource(const String& Name, TResourceData Data);
// The data registered under Name (exact, case counts), or nothing.
std::optional<TResourceData> FindResource(const String& Name);

// What cmake/KeldEmbed.cmake generates for keld_embed(TARGET keld_sheet NAME fundos PREFIX fundos/
// FILES src/sheet/fundos/pagina1.tif ...): one function that registers "fundos/pagina1.tif", ...
//   void RegistrarRecursos_fundos();
