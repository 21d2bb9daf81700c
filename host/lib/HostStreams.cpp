/*
 * Implements the byte streams the host reads and writes through, over memory and over a file. The
 * two memory streams share LerDaMemoria, each passing its own position. That position may lie past
 * the end: a read there gives 0 bytes, and a write to THostMemoryStream fills the gap with zeros.
 * The file stream keeps its position in the FILE itself.
 */
#include "HostStreams.h"

#include <algorithm>
#include <cstring>

std::int64_t KELD_STDCALL THostMemoryStream::SetPosition(std::int64_t Value) {
  FPosicao = std::max<std::int64_t>(0, Value);
  return FPosicao;
}

namespace {

// Copies what Count bytes from Posicao of Dados (Tamanho bytes) still hold into Buffer, and
// moves Posicao past them.
KELDInteger LerDaMemoria(const unsigned char* Dados, std::int64_t Tamanho, std::int64_t& Posicao, void* Buffer,
                         KELDInteger Count) {
  // With Tamanho 10, Posicao 8 and Count 5, disponivel is 2, so 2 bytes are copied and Posicao
  // becomes 10. At Posicao 12 the max gives 0 instead of -2, which keeps the bounds of clamp in
  // order; a negative Count also ends as 0.
  const std::int64_t disponivel = std::max<std::int64_t>(0, Tamanho - Posicao);
  const std::int64_t n = std::clamp<std::int64_t>(Count, 0, disponivel);
  if (n > 0) std::memcpy(Buffer, Dados + Posicao, static_cast<std::size_t>(n));
  Posicao += n;
  return static_cast<KELDInteger>(n);
}

}  // namespace

KELDInteger KELD_STDCALL THostMemoryStream::Read(void* Buffer, KELDInteger Count) {
  return LerDaMemoria(FDados.data(), GetSize(), FPosicao, Buffer, Count);
}

std::int64_t KELD_STDCALL THostLeituraStream::SetPosition(std::int64_t Value) {
  FPosicao = std::max<std::int64_t>(0, Value);
  return FPosicao;
}

KELDInteger KELD_STDCALL THostLeituraStream::Read(void* Buffer, KELDInteger Count) {
  return LerDaMemoria(FDados, FTamanho, FPosicao, Buffer, Count);
}

KELDInteger KELD_STDCALL THostMemoryStream::Write(const void* Buffer, KELDInteger Count) {
  // Counts calls, including those that write nothing.
  ++FEscritas;
  if (Count <= 0) return 0;
  const auto inicio = static_cast<std::size_t>(FPosicao);
  const auto fim = inicio + static_cast<std::size_t>(Count);
  const auto* bytes = static_cast<const unsigned char*>(Buffer);
  // Past the end the vector grows by appending, so new bytes are written once, not zeroed first.
  if (inicio > FDados.size()) FDados.resize(inicio);
  // With 10 bytes held, position 8 and Count 5, fim is 13: 2 bytes are overwritten, 3 are appended
  // and the size becomes 13. The resize above ensures inicio is within the data, so this
  // subtraction cannot wrap.
  const std::size_t sobrepostos = std::min(fim, FDados.size()) - inicio;
  if (sobrepostos > 0) std::memcpy(FDados.data() + inicio, bytes, sobrepostos);
  FDados.insert(FDados.end(), bytes + sobrepostos, bytes + Count);
  FPosicao = static_cast<std::int64_t>(fim);
  return Count;
}

THostFileStream::THostFileStream(const std::string& path) : FArquivo(AbrirArquivoParaLer(path)) {}

THostFileStream::~THostFileStream() {
  if (FArquivo) std::fclose(FArquivo);
}

// Finds the size by seeking to the end, then goes back, so the next read continues where it was.
std::int64_t KELD_STDCALL THostFileStream::GetSize() {
  const std::int64_t atual = PosicaoNoArquivo(FArquivo);
  IrParaPosicao(FArquivo, 0, SEEK_END);
  const std::int64_t tamanho = PosicaoNoArquivo(FArquivo);
  IrParaPosicao(FArquivo, atual, SEEK_SET);
  return tamanho;
}

std::int64_t KELD_STDCALL THostFileStream::GetPosition() {
  return PosicaoNoArquivo(FArquivo);
}

std::int64_t KELD_STDCALL THostFileStream::SetPosition(std::int64_t Value) {
  IrParaPosicao(FArquivo, std::max<std::int64_t>(0, Value), SEEK_SET);
  // Answers with the position the file reports, not the one asked for.
  return GetPosition();
}

KELDInteger KELD_STDCALL THostFileStream::Read(void* Buffer, KELDInteger Count) {
  if (Count <= 0) return 0;
  // The result is below Count at the end of the file or on a read error.
  return static_cast<KELDInteger>(std::fread(Buffer, 1, static_cast<std::size_t>(Count), FArquivo));
}

KELDInteger KELD_STDCALL THostFileStream::Write(const void*, KELDInteger) {
  return 0;  // opened for reading only
}
