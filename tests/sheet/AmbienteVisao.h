// The view's tests run as the library runs a view: in the download environment (the portrait
// loads its address), with the picture decoders registered.
#pragma once

#include "common/AmbienteDownloads.h"

// One registration per test program, whichever of its files include this.
inline ::testing::Environment* const AmbienteVisao =
    TAmbienteDownloads::Registrar(TAmbienteDownloads::TDecodificadores::Registrados);
