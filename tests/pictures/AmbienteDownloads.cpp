// Every download test runs in the download environment; the picture tests register the decoders
// themselves.
#include "common/AmbienteDownloads.h"

namespace {

[[maybe_unused]] ::testing::Environment* const Ambiente =
    TAmbienteDownloads::Registrar(TAmbienteDownloads::TDecodificadores::Nenhum);

}  // namespace
