// The names of a saved sheet checked against the Marwen Glade sheet itself: a sheet object is
// built (it needs no window) and asked, as it asks itself when it loads, which blocks and which
// fields it would take.
#pragma once

#include "FormatoFicha.h"

#include <string>
#include <vector>

// One sentence for each dataset block the sheet does not have and for each field that its
// dataset lacks, in the order of the blocks: loading reads them over and drops what they hold.
// Names are compared without regard to letter case, as the sheet compares them.
std::vector<std::string> NomesForaDaFicha(const std::vector<TBlocoSalvo>& Blocos);
