// Feeds arbitrary bytes to a Marwen Glade sheet's load through an in-memory host stream, once
// whole and once through a stream that stops delivering at a byte the input chooses (as a file
// does after an I/O error). The load must end in success or in an Exception, never read past
// the end, and leave every dataset open and browsing.
#include "platform/core/MessageBox.h"
#include "sheet/ficTeste.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A read-only memory stream that aborts on a write, which a load must never make. From byte
// Parada on it delivers nothing: a read that starts there returns 0, one that crosses it
// returns the bytes before it.
class TStreamFuzz : public IKELDStream {
public:
  TStreamFuzz(const std::uint8_t* dados, std::size_t tamanho, std::int64_t parada)
      : FDados(dados), FTamanho(static_cast<std::int64_t>(tamanho)), FParada(parada) {}
  HRESULT KELD_STDCALL QueryInterface(const TGUID&, void** Obj) override {
    *Obj = nullptr;
    return E_KELD_NOINTERFACE;
  }
  KELDInteger KELD_STDCALL _AddRef() override { return 1; }
  KELDInteger KELD_STDCALL _Release() override { return 1; }
  std::int64_t KELD_STDCALL GetSize() override { return FTamanho; }
  std::int64_t KELD_STDCALL GetPosition() override { return FPosicao; }
  std::int64_t KELD_STDCALL SetPosition(std::int64_t Value) override { return FPosicao = Value; }
  KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) override {
    if (Count < 0 || FPosicao < 0 || FPosicao + Count > FTamanho) std::abort();  // read past the end
    const auto entregues = static_cast<KELDInteger>(std::clamp<std::int64_t>(FParada - FPosicao, 0, Count));
    std::memcpy(Buffer, FDados + FPosicao, static_cast<std::size_t>(entregues));
    FPosicao += entregues;
    return entregues;
  }
  KELDInteger KELD_STDCALL Write(const void*, KELDInteger) override { std::abort(); }

private:
  const std::uint8_t* FDados;
  std::int64_t FTamanho;
  std::int64_t FParada;
  std::int64_t FPosicao = 0;
};

void Carregar(TKELDFicha* ficha, const std::uint8_t* Data, std::size_t Size, std::int64_t parada) {
  TStreamFuzz stream(Data, Size, parada);
  try {
    ficha->CarregarFicha(&stream);
  } catch (const Exception&) {
  }
  auto* teste = static_cast<TficTeste*>(ficha);
  for (TKELDDataSet* ds : {teste->CaixadeTexto(), teste->Pagina2(), teste->Pagina3()})
    if (!ds->Active() || ds->State() != dsBrowse || ds->SomenteLeitura()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TMessageBoxHookGuard silencio([](const String&, TMsgDlgType) {});
  static TKELDFicha* ficha = [] {
    TKELDFicha* f = CriarFichaDaClasse<TficTeste>(nullptr);
    f->_AddRef();
    return f;
  }();
  const auto tamanho = static_cast<std::int64_t>(Size);
  Carregar(ficha, Data, Size, tamanho);
  // The stop byte comes from the input's first byte, so the fuzzer can move it.
  if (Size > 0) Carregar(ficha, Data, Size, Data[0] * tamanho / 256);
  return 0;
}
