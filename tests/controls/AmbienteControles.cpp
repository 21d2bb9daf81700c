// The controls' tests run in the download environment, with the picture decoders registered.
#include "common/AmbienteDownloads.h"

namespace {

[[maybe_unused]] ::testing::Environment* const Ambiente =
    TAmbienteDownloads::Registrar(TAmbienteDownloads::TDecodificadores::Registrados);

}  // namespace
