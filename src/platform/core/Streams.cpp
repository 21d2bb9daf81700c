/*
 * Builds exact transfers, sizes and whole-stream copies on three virtual calls, Read, Write and
 * Seek, and implements those over an owned block of bytes. The block's position may lie outside
 * the content; Read and Write check it when they use it. A short transfer is only a return value
 * there, and ReadBuffer and WriteBuffer turn it into an exception.
 */
#include "platform/core/Streams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The largest content a memory stream holds: half the address space, so that positions and
// sizes stay positive in a pointer-sized integer.
constexpr std::int64_t kMaiorConteudo = std::numeric_limits<NativeInt>::max() / 2;

}  // namespace

// Measures by seeking to the end, then puts the position back where it was.
std::int64_t TStream::GetSize() {
  const std::int64_t posicao = Seek(0, TSeekOrigin::soCurrent);
  const std::int64_t tamanho = Seek(0, TSeekOrigin::soEnd);
  Seek(posicao, TSeekOrigin::soBeginning);
  return tamanho;
}

void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* Buffer, std::int32_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError();
}

void TStream::WriteBuffer(const void* Buffer, std::int32_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError();
}

// Moves blocks of at most 64 KB: 150000 bytes go as 65536, 65536 and 18928. A negative Count
// copies nothing and returns 0.
std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  constexpr std::int32_t kBloco = 64 * 1024;
  std::vector<char> bloco(static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(Count, 0), kBloco)));
  std::int64_t copiados = 0;
  while (copiados < Count) {
    const auto parte = static_cast<std::int32_t>(std::min<std::int64_t>(Count - copiados, kBloco));
    Source.ReadBuffer(bloco.data(), parte);
    WriteBuffer(bloco.data(), parte);
    copiados += parte;
  }
  return copiados;
}

std::int32_t TMemoryStream::Read(void* Buffer, std::int32_t Count) {
  if (FPosicao < 0 || Count <= 0 || FPosicao >= FDados.Length()) return 0;
  const auto movidos = static_cast<std::int32_t>(std::min<std::int64_t>(Count, FDados.Length() - FPosicao));
  std::memcpy(Buffer, FDados.Data() + FPosicao, static_cast<std::size_t>(movidos));
  FPosicao += movidos;
  return movidos;
}

std::int32_t TMemoryStream::Write(const void* Buffer, std::int32_t Count) {
  if (FPosicao < 0 || Count <= 0) return 0;
  const std::int64_t fim = FPosicao + Count;
  // Refused before anything changes, so content and position stay as they were.
  if (fim > kMaiorConteudo) return 0;
  if (fim > FDados.Length()) FDados.SetLength(static_cast<NativeInt>(fim));  // a gap reads as zeros
  std::memcpy(FDados.Data() + FPosicao, Buffer, static_cast<std::size_t>(Count));
  FPosicao = fim;
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case TSeekOrigin::soBeginning: FPosicao = Offset; break;
    case TSeekOrigin::soCurrent: FPosicao += Offset; break;
    case TSeekOrigin::soEnd: FPosicao = FDados.Length() + Offset; break;
  }
  return FPosicao;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  // Checked before the resize; a negative size is taken as 0 below.
  if (NewSize > kMaiorConteudo) throw EStreamError(u"Out of memory while expanding memory stream");
  FDados.SetLength(static_cast<NativeInt>(std::max<std::int64_t>(NewSize, 0)));
}

void TMemoryStream::Clear() {
  FDados.Clear();
  FPosicao = 0;
}

// Replaces the whole content and leaves the position at 0, ready for reading.
void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  const std::int64_t tamanho = Stream.Size();
  SetSize(tamanho);
  FPosicao = 0;
  if (tamanho > 0) Stream.ReadBuffer(FDados.Data(), static_cast<std::int32_t>(tamanho));
}

// Writes from the first byte whatever FPosicao is, and does not move it.
void TMemoryStream::SaveToStream(TStream& Stream) {
  if (!FDados.IsEmpty()) Stream.WriteBuffer(FDados.Data(), static_cast<std::int32_t>(FDados.Length()));
}
