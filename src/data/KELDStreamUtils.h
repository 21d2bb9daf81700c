// Strings and little-endian integers to and from a host stream, in the saved-sheet format: a
// string is a 4-byte signed length followed by that many narrow (Windows-1252) bytes.
//
// Both ends go through a buffer of their own, so that the host hears of a few large transfers
// rather than one call per integer; contents of a buffer's size or more pass straight through.
//
// Writing hands the bytes to the host and does not check what it made of them. Reading trusts
// no length: the reader takes the stream's size once, checks every item against the bytes that
// remain and raises EFichaDanificada, naming the byte offset, instead of reading past the end.
// A host read that delivers fewer bytes than asked ends the data there: reading beyond it is
// damage at the first byte it did not deliver.
#pragma once

#include "keld/KELDModulo.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/UnicodeString.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

// A saved sheet that cannot be read: a length or count that the remaining bytes cannot hold,
// or data that ends early. The message is Portuguese and names the offset.
class EFichaDanificada : public Exception {
public:
  EFichaDanificada(const String& Detalhe, std::int64_t Posicao, const String& Bloco = String(),
                   const String& Campo = String());
  const String& Detalhe() const { return FDetalhe; }
  std::int64_t Posicao() const { return FPosicao; }
  const String& Bloco() const { return FBloco; }
  const String& Campo() const { return FCampo; }
  // The same damage, told where it was found.
  EFichaDanificada NoBloco(const String& Bloco) const { return EFichaDanificada(FDetalhe, FPosicao, Bloco, FCampo); }
  EFichaDanificada NoCampo(const String& Campo) const { return EFichaDanificada(FDetalhe, FPosicao, FBloco, Campo); }

private:
  String FDetalhe;
  std::int64_t FPosicao;
  String FBloco;
  String FCampo;
};

// Where a text about to be read finds memory to be read into.
class TMemoriaDeTextos {
public:
  // Memory for a text of Tamanho bytes, holding anything: the reader writes over it.
  virtual AnsiString Memoria(std::int32_t Tamanho) = 0;

protected:
  ~TMemoriaDeTextos() = default;
};

// Reads a host stream from its position to the end it had when the reader was made. The host
// stream's own position runs ahead of Posicao by what the buffer holds. Stream is not owned: it
// must outlive the reader, and nothing else may move it while the reader lives.
class TLeitorStream {
public:
  explicit TLeitorStream(IKELDStream* Stream);
  TLeitorStream(const TLeitorStream&) = delete;
  TLeitorStream& operator=(const TLeitorStream&) = delete;

  // The offset of the next byte to be read, from the start of the stream.
  std::int64_t Posicao() const { return FInicioBuffer + static_cast<std::int64_t>(FLidos); }
  // Bytes between Posicao and the end.
  std::int64_t Restantes() const { return FFim - Posicao(); }

  // Each raises EFichaDanificada at Posicao when fewer than Count bytes remain, or where the
  // host stopped delivering them.
  void LerBytes(void* Destino, std::int64_t Count) {
    if (Count > 0 && static_cast<std::uint64_t>(Count) <= FValidos - FLidos) {  // most reads: from the buffer
      std::memcpy(Destino, FBuffer + FLidos, static_cast<std::size_t>(Count));
      FLidos += static_cast<std::size_t>(Count);
      return;
    }
    LerBytesDoHost(Destino, Count);
  }
  void Pular(std::int64_t Count);
  // The next Count bytes, left unread, where the buffer holds them whole; null otherwise.
  const char* Espiar(std::int64_t Count) const {
    return Count >= 0 && static_cast<std::uint64_t>(Count) <= FValidos - FLidos ? FBuffer + FLidos : nullptr;
  }
  template <class T>
  T Ler() {
    T valor;
    if (FValidos - FLidos >= sizeof(T)) {
      std::memcpy(&valor, FBuffer + FLidos, sizeof(T));
      FLidos += sizeof(T);
    } else {
      LerBytes(&valor, sizeof(T));
    }
    return valor;
  }
  std::int32_t LerInteiro() { return Ler<std::int32_t>(); }
  std::uint16_t LerWord() { return Ler<std::uint16_t>(); }
  std::uint8_t LerByte() { return Ler<std::uint8_t>(); }
  // A string's length, checked: negative or beyond the end is damage at its first byte.
  std::int32_t LerTamanhoString() {
    const std::int64_t posicao = Posicao();
    const std::int32_t tamanho = LerInteiro();
    if (tamanho < 0 || tamanho > Restantes()) TamanhoInvalido(tamanho, posicao);
    return tamanho;
  }
  AnsiString LerString();
  // The first Maximo bytes of a string, read into the narrow string a value keeps; the rest is
  // read over.
  AnsiString LerAnsiString(std::int32_t Maximo = std::numeric_limits<std::int32_t>::max());
  // The same, read into the memory Memoria gives for the bytes kept when it fits them (it holds
  // them without allocating, and no more than twice them): its old bytes are written over, not
  // zero-filled first. Memory that does not fit is freed.
  AnsiString LerAnsiString(std::int32_t Maximo, TMemoriaDeTextos& Memoria);

private:
  static constexpr std::size_t kTamanhoBuffer = 16384;

  // LerBytes of what the buffer does not hold whole.
  void LerBytesDoHost(void* Destino, std::int64_t Count);
  [[noreturn]] static void TamanhoInvalido(std::int32_t Tamanho, std::int64_t Posicao);
  // Takes what the buffer holds of Count bytes into Destino (null: over them); returns it.
  std::size_t TirarDoBuffer(char* Destino, std::int64_t Count);
  // Drops the used-up buffer: its start moves to the host's position.
  void Esvaziar();
  // Fills the used-up buffer from the host.
  void Encher();
  // Reads Count bytes at the host stream's position straight into Destino.
  void LerDoHost(char* Destino, std::int64_t Count, std::int64_t Inicio, std::int64_t Pedidos);
  // The damage of a read of Pedidos bytes from Inicio that the data does not hold.
  [[noreturn]] void Faltam(std::int64_t Inicio, std::int64_t Pedidos) const;

  IKELDStream* FStream;
  char FBuffer[kTamanhoBuffer];    // a reader lives on the stack of one load
  std::size_t FValidos = 0;        // bytes of FBuffer read from the host
  std::size_t FLidos = 0;          // of which the reader has used these
  std::int64_t FInicioBuffer = 0;  // the offset of FBuffer[0]; the host stands at its end
  std::int64_t FFim = 0;           // the size the stream had
  bool FInterrompido = false;      // the host delivered less than asked: the data ends at the buffer's end
};

// Writes at a host stream's position. What the buffer holds reaches the host at Descarregar,
// before any larger write, and when the writer goes (also when an error ends the save, so the
// host holds every byte written before it). A write that succeeds ends with Descarregar: the
// writer's own last flush cannot report a failure. Stream is not owned and must outlive it.
class TEscritorStream {
public:
  explicit TEscritorStream(IKELDStream* Stream) : FStream(Stream) {}
  ~TEscritorStream();
  TEscritorStream(const TEscritorStream&) = delete;
  TEscritorStream& operator=(const TEscritorStream&) = delete;

  void EscreverBytes(const void* Buffer, std::int64_t Count);
  template <class T>
  void Escrever(T Valor) {
    if (FUsados + sizeof(T) > kTamanhoBuffer) Descarregar();
    std::memcpy(FBuffer + FUsados, &Valor, sizeof(T));
    FUsados += sizeof(T);
  }
  void EscreverInteiro(std::int32_t Valor) { Escrever(Valor); }
  void EscreverWord(std::uint16_t Valor) { Escrever(Valor); }
  void EscreverByte(std::uint8_t Valor) { Escrever(Valor); }
  void EscreverString(std::string_view S) { EscreverString(S.data(), static_cast<std::int64_t>(S.size())); }
  void EscreverString(const char* Texto, std::int64_t Tamanho);
  // Hands what the buffer holds to the host; what the host raises reaches the caller, and the
  // bytes are not handed again.
  void Descarregar();

private:
  static constexpr std::size_t kTamanhoBuffer = 16384;

  IKELDStream* FStream;
  char FBuffer[kTamanhoBuffer];  // a writer lives on the stack of one save
  std::size_t FUsados = 0;
};

// Damage unless 0 <= Contagem and Contagem items of at least Minimo bytes each fit in what
// remains; Oque names the items in the message ("campos", "registros").
void VerificarContagem(const TLeitorStream& Leitor, std::int64_t Posicao, std::int32_t Contagem, std::int64_t Minimo,
                       const char* Oque);
