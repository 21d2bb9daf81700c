/*
 * Buffered reading and writing over a host stream, with damage raised as EFichaDanificada at a
 * byte offset. The reader takes its start and end from the host at construction and checks a
 * request against that end before consuming anything. Small reads are served from the buffer,
 * which Encher refills; large ones drain it and then go straight to the destination. Offsets stay
 * right because FInicioBuffer is the stream position of the buffer's first byte and moves only by
 * bytes the host delivered. The writer gathers small pieces and must flush them before a large
 * one, or before the host stream is used by anyone else.
 */
#include "data/KELDStreamUtils.h"

#include "platform/core/Fronteira.h"

#include <algorithm>
#include <limits>

namespace {

// With both names the place reads " (bloco 'A', campo 'B')"; with only a field, " (campo 'B')";
// with neither it is empty and the offset is followed by the colon at once.
String MensagemDeDano(const String& Detalhe, std::int64_t Posicao, const String& Bloco, const String& Campo) {
  String onde;
  if (!Bloco.IsEmpty()) onde = String(u" (bloco '%1'").Arg(Bloco);
  if (!Campo.IsEmpty()) onde += (onde.IsEmpty() ? String(u" (") : String(u", ")) + String(u"campo '%1'").Arg(Campo);
  if (!onde.IsEmpty()) onde += u')';
  return String(u"Ficha danificada no byte %1%2: %3").Arg(Posicao).Arg(onde, Detalhe);
}

// The host's Read and Write move at most this much in one call.
constexpr std::int64_t kMaximoPorChamada = std::numeric_limits<KELDInteger>::max();

}  // namespace

// The parts are kept beside the finished message, since the stream code below knows only detail
// and offset, while block and field are known further up.
EFichaDanificada::EFichaDanificada(const String& Detalhe, std::int64_t Posicao, const String& Bloco,
                                   const String& Campo)
    : Exception(MensagemDeDano(Detalhe, Posicao, Bloco, Campo)),
      FDetalhe(Detalhe),
      FPosicao(Posicao),
      FBloco(Bloco),
      FCampo(Campo) {}

// ---- TLeitorStream -------------------------------------------------------------------------

TLeitorStream::TLeitorStream(IKELDStream* Stream)
    : FStream(Stream),
      FInicioBuffer(ChamarHost([Stream] { return Stream->GetPosition(); })),
      FFim(std::max(FInicioBuffer, ChamarHost([Stream] { return Stream->GetSize(); }))) {}

// Never returns. A request past the end is reported at its own start; otherwise the host stopped
// short, and the offset is the first byte it did not deliver.
void TLeitorStream::Faltam(std::int64_t Inicio, std::int64_t Pedidos) const {
  if (Pedidos > FFim - Inicio)
    throw EFichaDanificada(String(u"faltam dados: %1 bytes esperados, %2 disponíveis").Arg(Pedidos).Arg(FFim - Inicio),
                           Inicio);
  // With Inicio 100, 50 bytes asked and a buffer of 30 valid bytes starting at 90, delivery ended
  // at 120: 20 read, damage at 120.
  const std::int64_t entregue = FInicioBuffer + static_cast<std::int64_t>(FValidos);
  throw EFichaDanificada(
      String(u"leitura interrompida: %1 bytes pedidos, %2 lidos").Arg(Pedidos).Arg(entregue - Inicio), entregue);
}

// Gives what the buffer has, possibly less than Count or nothing. A null Destino consumes the
// bytes without copying, which is how Pular uses it.
std::size_t TLeitorStream::TirarDoBuffer(char* Destino, std::int64_t Count) {
  const auto n = static_cast<std::size_t>(std::min<std::int64_t>(Count, static_cast<std::int64_t>(FValidos - FLidos)));
  if (Destino && n > 0) std::memcpy(Destino, FBuffer + FLidos, n);
  FLidos += n;
  return n;
}

// Unread bytes would be lost with the rest, so callers come here only once the buffer is drained.
void TLeitorStream::Esvaziar() {
  FInicioBuffer += static_cast<std::int64_t>(FValidos);
  FValidos = 0;
  FLidos = 0;
}

void TLeitorStream::Encher() {
  Esvaziar();
  const auto pedidos = static_cast<KELDInteger>(std::min<std::int64_t>(kTamanhoBuffer, FFim - FInicioBuffer));
  const KELDInteger lidos = ChamarHost([&] { return FStream->Read(FBuffer, pedidos); });
  FValidos = static_cast<std::size_t>(std::clamp<KELDInteger>(lidos, 0, pedidos));
  // A short read is only noted here: the bytes that did arrive are served first, and the error is
  // raised when a request needs more.
  FInterrompido = lidos != pedidos;
}

// The buffer must be empty, as FInicioBuffer then stands for the host's position. Inicio and
// Pedidos describe the caller's whole request, for the error message alone.
void TLeitorStream::LerDoHost(char* Destino, std::int64_t Count, std::int64_t Inicio, std::int64_t Pedidos) {
  while (Count > 0) {
    const auto pedidos = static_cast<KELDInteger>(std::min(Count, kMaximoPorChamada));
    const KELDInteger lidos = ChamarHost([&] { return FStream->Read(Destino, pedidos); });
    FInicioBuffer += std::clamp<KELDInteger>(lidos, 0, pedidos);
    if (lidos != pedidos) {
      FInterrompido = true;
      Faltam(Inicio, Pedidos);
    }
    Destino += pedidos;
    Count -= pedidos;
  }
}

void TLeitorStream::LerBytesDoHost(void* Destino, std::int64_t Count) {
  if (Count <= 0) return;
  const std::int64_t inicio = Posicao();
  if (Count > Restantes()) Faltam(inicio, Count);
  auto* destino = static_cast<char*>(Destino);
  std::int64_t falta = Count;
  for (;;) {
    const std::size_t tirados = TirarDoBuffer(destino, falta);
    destino += tirados;
    falta -= static_cast<std::int64_t>(tirados);
    if (falta == 0) return;
    if (FInterrompido) Faltam(inicio, Count);
    // What does not fit half a buffer goes straight into its place, copied once.
    if (falta >= static_cast<std::int64_t>(kTamanhoBuffer / 2)) {
      Esvaziar();
      LerDoHost(destino, falta, inicio, Count);
      return;
    }
    // Less than half a buffer is still wanted and the end was checked, so one full refill is
    // enough to finish.
    Encher();
  }
}

void TLeitorStream::Pular(std::int64_t Count) {
  if (Count <= 0) return;
  const std::int64_t inicio = Posicao();
  if (Count > Restantes()) Faltam(inicio, Count);
  std::int64_t falta = Count;
  for (;;) {
    falta -= static_cast<std::int64_t>(TirarDoBuffer(nullptr, falta));
    if (falta == 0) return;
    if (FInterrompido) Faltam(inicio, Count);
    Encher();
  }
}

// The caller has already found the length unacceptable; this only chooses the message, taking a
// length that is not negative as too long.
void TLeitorStream::TamanhoInvalido(std::int32_t Tamanho, std::int64_t Posicao) {
  if (Tamanho < 0) throw EFichaDanificada(String(u"tamanho de texto negativo (%1)").Arg(Tamanho), Posicao);
  throw EFichaDanificada(String(u"texto de %1 bytes além do fim dos dados").Arg(Tamanho), Posicao);
}

AnsiString TLeitorStream::LerString() {
  AnsiString texto;
  texto.SetLength(LerTamanhoString());
  LerBytes(texto.Data(), texto.Length());
  return texto;
}

namespace {

// Fresh memory for every text.
class TMemoriaNova final : public TMemoriaDeTextos {
public:
  AnsiString Memoria(std::int32_t) override { return AnsiString(); }
};

// Whether Memoria holds Tamanho bytes without allocating and wastes no more than as much again.
bool CabeNaMemoria(const AnsiString& Memoria, std::int32_t Tamanho) {
  const NativeInt capacidade = Memoria.Capacity();
  return capacidade >= Tamanho && capacidade <= std::max<NativeInt>(2 * NativeInt{Tamanho}, AnsiString().Capacity());
}

}  // namespace

AnsiString TLeitorStream::LerAnsiString(std::int32_t Maximo) {
  TMemoriaNova nova;
  return LerAnsiString(Maximo, nova);
}

AnsiString TLeitorStream::LerAnsiString(std::int32_t Maximo, TMemoriaDeTextos& Memoria) {
  const std::int32_t tamanho = LerTamanhoString();
  // With Maximo 20 and a saved length of 50, 20 bytes are kept and 30 skipped; a negative Maximo
  // keeps none.
  const std::int32_t guardados = std::clamp(Maximo, 0, tamanho);
  AnsiString texto = Memoria.Memoria(guardados);
  if (!CabeNaMemoria(texto, guardados)) texto = AnsiString();
  // Nearly every text is in the buffer whole: taken from there, without being zero-filled first.
  if (static_cast<std::size_t>(guardados) <= FValidos - FLidos) {
    // This view points into the buffer, so it must be copied before Pular, which may refill it.
    const std::string_view bytes(FBuffer + FLidos, static_cast<std::size_t>(guardados));
    if (texto.Capacity() >= guardados)
      texto.Assign(bytes);
    else
      texto = AnsiString(bytes);  // made at its size at once
    FLidos += static_cast<std::size_t>(guardados);
  } else {
    // Only the bytes the memory did not hold before are zero-filled before they are read into.
    texto.SetLength(guardados);
    LerBytes(texto.Data(), guardados);
  }
  // The cut tail is still consumed, leaving the stream at the next value.
  Pular(tamanho - guardados);
  return texto;
}

// ---- TEscritorStream -----------------------------------------------------------------------

TEscritorStream::~TEscritorStream() {
  try {
    Descarregar();
  } catch (...) {
    // A destructor cannot report; the save's own error, if any, is the one the host hears.
  }
}

void TEscritorStream::Descarregar() {
  if (FUsados == 0) return;
  const auto usados = static_cast<KELDInteger>(FUsados);
  // Cleared before the call, so that when the host raises, the destructor does not send the same
  // bytes again.
  FUsados = 0;
  ChamarHost([&] { FStream->Write(FBuffer, usados); });
}

void TEscritorStream::EscreverBytes(const void* Buffer, std::int64_t Count) {
  if (Count <= 0) return;
  const auto* bytes = static_cast<const char*>(Buffer);
  if (Count < static_cast<std::int64_t>(kTamanhoBuffer / 2)) {
    if (FUsados + static_cast<std::size_t>(Count) > kTamanhoBuffer) Descarregar();
    // memmove, not memcpy: a memcpy of a size known to be below the bound is expanded in place
    // as a string move instruction, whose start-up costs more than copying the short texts
    // nearly every write is; the library's routine copies them at once.
    std::memmove(FBuffer + FUsados, bytes, static_cast<std::size_t>(Count));
    FUsados += static_cast<std::size_t>(Count);
    return;
  }
  // Bytes already gathered come earlier in the stream, so they must reach the host before the
  // large piece.
  Descarregar();
  for (; Count > 0; Count -= kMaximoPorChamada, bytes += kMaximoPorChamada) {
    const auto pedidos = static_cast<KELDInteger>(std::min(Count, kMaximoPorChamada));
    ChamarHost([&] { FStream->Write(bytes, pedidos); });
  }
}

// The length prefix is 32 bits, so Tamanho must fit it; an empty text is saved as its zero length
// alone.
void TEscritorStream::EscreverString(const char* Texto, std::int64_t Tamanho) {
  EscreverInteiro(static_cast<std::int32_t>(Tamanho));
  EscreverBytes(Texto, Tamanho);
}

// ---- counts --------------------------------------------------------------------------------

void VerificarContagem(const TLeitorStream& Leitor, std::int64_t Posicao, std::int32_t Contagem, std::int64_t Minimo,
                       const char* Oque) {
  // Minimo is the fewest bytes one item can take. With 100 bytes left and Minimo 6, a count of 16
  // passes and 17 is refused; with Minimo 0 only the sign is checked, and the caller needs a bound
  // of its own.
  if (Contagem < 0)
    throw EFichaDanificada(String(u"número de %1 negativo (%2)").Arg(String::FromLatin1(Oque)).Arg(Contagem), Posicao);
  const std::int64_t restantes = Leitor.Restantes();
  if (Minimo > 0 && Contagem > restantes / Minimo)
    throw EFichaDanificada(
        String(u"%1 %2 não cabem nos %3 bytes restantes").Arg(Contagem).Arg(String::FromLatin1(Oque)).Arg(restantes),
        Posicao);
}
