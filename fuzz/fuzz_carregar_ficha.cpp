// Feeds arbitrary bytes to a Marwen Glade sheet's load through an in-memory host stream. The
// load must end in success or in an Exception, never read past the end, and leave every
// dataset open and browsing.
#include "platform/core/MessageBox.h"
#include "sheet/ficTeste.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A read-only memory stream that counts writes, which a load must never make.
class TStreamFuzz : public IKELDStream {
public:
  TStreamFuzz(const std::uint8_t* dados, std::size_t tamanho) : FDados(dados), FTamanho(static_cast<std::int64_t>(tamanho)) {}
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
    std::memcpy(Buffer, FDados + FPosicao, static_cast<std::size_t>(Count));
    FPosicao += Count;
    return Count;
  }
  KELDInteger KELD_STDCALL Write(const void*, KELDInteger) override { std::abort(); }

private:
  const std::uint8_t* FDados;
  std::int64_t FTamanho;
  std::int64_t FPosicao = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TMessageBoxHookGuard silencio([](const QString&, TMsgDlgType) {});
  static TKELDFicha* ficha = [] {
    TKELDFicha* f = CriarFichaDaClasse<TficTeste>(nullptr);
    f->_AddRef();
    return f;
  }();
  TStreamFuzz stream(Data, Size);
  try {
    ficha->CarregarFicha(&stream);
  } catch (const Exception&) {
  }
  auto* teste = static_cast<TficTeste*>(ficha);
  for (TKELDDataSet* ds : {teste->CaixadeTexto(), teste->Pagina2(), teste->Pagina3()})
    if (!ds->Active() || ds->State() != dsBrowse || ds->SomenteLeitura()) std::abort();
  return 0;
}
