// Every method the host calls serves it inside the boundary's entry guard, and every call the
// module makes into the host goes through the call-out guard. Where the host cannot take a C++
// exception, a missing guard lets one escape into the host or skips the module's destructors;
// here the guards only say whose code runs, and spies on both sides check it.
#include "FichaFixture.h"

#include "HostInterfaced.h"
#include "module/KELDModuloDLL.h"
#include "platform/core/Fronteira.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using enum TLadoFronteira;

// What the spies saw during the step being taken, and what ran on the wrong side.
struct TObservacao {
  const char* Passo = nullptr;  // null: the test's own calls, not watched
  // A set, so repeated calls collapse into one entry and neither their number nor their order
  // matters to the final comparison.
  std::set<std::string> Vistos;
  std::vector<std::string> ForaDoLugar;
};
// Global because the spies are reached through interface methods whose signatures leave no room to
// pass it along.
TObservacao Observacao;

// Notes that Onde ran, and lists it as misplaced when NoLugar is false. A registration on the
// wrong side during "Ativar" would read "Ativar: Registro.RegistrarPluginFicha".
void Ver(const std::string& Onde, bool NoLugar) {
  if (!Observacao.Passo) return;
  Observacao.Vistos.insert(Onde);
  if (!NoLugar) Observacao.ForaDoLugar.push_back(std::string(Observacao.Passo) + ": " + Onde);
}
// Host code runs inside a call-out of the module's, made while it serves the host.
void NoHost(const std::string& Onde) {
  // Index 0 is the side running now and 1 the one that called into it. While the host calls
  // Ativar, the entry guard puts lfModulo in force and the call-out guard lfHost on top, so both
  // tests hold. Without the call-out guard the current side would still be lfModulo, and the first
  // test fails; without the entry guard the second one does.
  Ver(Onde, LadoDaFronteira() == lfHost && LadoDaFronteira(1) == lfModulo);
}
// The module's handlers run while it serves the host.
void NoModulo(const std::string& Onde) {
  Ver(Onde, LadoDaFronteira() == lfModulo);
}

class TCentralEspia : public THostInterfaced<IKELDCentral, IKELDRegistroFichas> {
public:
  HRESULT KELD_STDCALL QueryInterface(const TGUID& iid, void** Obj) override {
    NoHost("Central.QueryInterface");
    return THostInterfaced::QueryInterface(iid, Obj);
  }
  KELDInteger KELD_STDCALL _AddRef() override {
    NoHost("Central._AddRef");
    return THostInterfaced::_AddRef();
  }
  // Reports before forwarding, since the base call may drop the last reference and end this
  // object.
  KELDInteger KELD_STDCALL _Release() override {
    NoHost("Central._Release");
    return THostInterfaced::_Release();
  }
  HRESULT KELD_STDCALL RegistrarPluginFicha(IKELDPluginFicha*) override {
    NoHost("Registro.RegistrarPluginFicha");
    return S_KELD_OK;
  }
  HRESULT KELD_STDCALL DesregistrarPluginFicha(IKELDPluginFicha*) override {
    NoHost("Registro.DesregistrarPluginFicha");
    return S_KELD_OK;
  }
};

class TControllerEspiao : public THostInterfaced<IKELDFichaVisaoController> {
public:
  // Reference counting is watched too: the sheet keeps the controller from SetFichaVisaoController
  // until it is freed, and both the taking and the giving back are calls into the host.
  KELDInteger KELD_STDCALL _AddRef() override {
    NoHost("Controller._AddRef");
    return THostInterfaced::_AddRef();
  }
  KELDInteger KELD_STDCALL _Release() override {
    NoHost("Controller._Release");
    return THostInterfaced::_Release();
  }
  HRESULT KELD_STDCALL NotificarAlteracao() override {
    NoHost("Controller.NotificarAlteracao");
    return S_KELD_OK;
  }
};

class TStreamEspiao : public THostMemoryStream {
public:
  using THostMemoryStream::THostMemoryStream;
  std::int64_t KELD_STDCALL GetSize() override {
    NoHost("Stream.GetSize");
    return THostMemoryStream::GetSize();
  }
  std::int64_t KELD_STDCALL GetPosition() override {
    NoHost("Stream.GetPosition");
    return THostMemoryStream::GetPosition();
  }
  std::int64_t KELD_STDCALL SetPosition(std::int64_t Value) override {
    NoHost("Stream.SetPosition");
    return THostMemoryStream::SetPosition(Value);
  }
  KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) override {
    NoHost("Stream.Read");
    return THostMemoryStream::Read(Buffer, Count);
  }
  KELDInteger KELD_STDCALL Write(const void* Buffer, KELDInteger Count) override {
    NoHost("Stream.Write");
    return THostMemoryStream::Write(Buffer, Count);
  }
};

// The small sheet, telling the spies when its handlers run.
class TFichaEspia : public TFichaPequena {
public:
  explicit TFichaEspia(TComponent* AOwner) : TFichaPequena(AOwner) {
    OnCreate = TNotifyEvent(this, &TFichaEspia::Criada);
    OnDestroy = TNotifyEvent(this, &TFichaEspia::Destruindo);
    BeforeCarregarFicha = TNotifyEvent(this, &TFichaEspia::Carregando);
    BeforeSalvarFicha = TNotifyEvent(this, &TFichaEspia::Salvando);
    BeforeLimparFicha = TNotifyEvent(this, &TFichaEspia::Limpando);
    OnSetSomenteLeitura = TReadOnlyEvent(this, &TFichaEspia::SomenteLeitura);
  }
  // This class names no view class, so no view gets built here; what counts is that the call
  // arrives on the module's side.
  TFrmBaseVisaoFicha* GetVisao(KELDHandle AcoplarEm, bool Criar) override {
    NoModulo("GetVisao");
    return TKELDFicha::GetVisao(AcoplarEm, Criar);
  }
  void DestruirVisao() override {
    NoModulo("DestruirVisao");
    TKELDFicha::DestruirVisao();
  }

private:
  void Criada(TObject* Sender) {
    // Criada replaces the Abrir handler that the base constructor put in OnCreate, so it must open
    // the datasets itself or they would stay closed for the load.
    Abrir(Sender);
    NoModulo("OnCreate");
  }
  void Destruindo(TObject*) { NoModulo("OnDestroy"); }
  void Carregando(TObject*) { NoModulo("BeforeCarregarFicha"); }
  void Salvando(TObject*) { NoModulo("BeforeSalvarFicha"); }
  void Limpando(TObject*) { NoModulo("BeforeLimparFicha"); }
  void SomenteLeitura(bool) { NoModulo("OnSetSomenteLeitura"); }
};

TEST(FronteiraDaFicha, EverySlotServesTheHostAndEveryCallIntoTheHostIsACallOut) {
  IniciarKELDModuloDLL();
  IniciarKELDPluginFicha();
  auto* plugin = Construct<TPluginFicha>(QStringLiteral("Espia"), QString(), QStringLiteral("Espia.id"),
                                         &CriarFichaDaClasse<TFichaEspia>);
  // TCentralEspia keeps no reference to what it registers, so this one stands in for the host's
  // and keeps `plugin` usable until the step that releases it. No later step touches the pointer.
  plugin->_AddRef();  // the host's
  auto central = TRef<TCentralEspia>::Emprestado(new TCentralEspia);
  auto controller = TRef<TControllerEspiao>::Emprestado(new TControllerEspiao);
  // A sheet with one record, so that loading it makes the sheet read from the stream and also
  // notify the controller of a change.
  auto carregado = TRef<TStreamEspiao>::Emprestado(new TStreamEspiao(ExemploTrabalhado()));
  auto salvo = TRef<TStreamEspiao>::Emprestado(new TStreamEspiao);
  IKELDModulo* modulo = ModuloGlobal;
  TRef<IKELDFicha> ficha;
  TRef<IKELDFichaVisao> visao;

  // The order matters. The central is set before Ativar so that there is a registry to register
  // with; CriarFicha fills `ficha` and QueryInterface fills `visao`, which are empty until then
  // and used by the steps after them. The controller comes before the load so that it hears the
  // loaded record.
  const std::vector<std::pair<const char*, std::function<void()>>> passos = {
      {"SetCentral", [&] { modulo->SetCentral(central.get()); }},
      {"Ativar", [&] { modulo->Ativar(); }},
      {"GetNomePlugin", [&] { EXPECT_STREQ(plugin->GetNomePlugin(), "Espia"); }},
      {"GetIDPlugin", [&] { EXPECT_STREQ(plugin->GetIDPlugin(), "Espia.id"); }},
      {"CriarFicha", [&] { plugin->CriarFicha(ficha.Saida()); }},
      {"QueryInterface", [&] { visao = ficha.Como<IKELDFichaVisao>(); }},
      {"SetFichaVisaoController", [&] { visao->SetFichaVisaoController(controller.get()); }},
      {"CarregarFicha", [&] { ficha->CarregarFicha(carregado.get()); }},
      {"SalvarFicha", [&] { ficha->SalvarFicha(salvo.get()); }},
      {"LimparFicha", [&] { ficha->LimparFicha(); }},
      {"SetFichaSomenteLeitura", [&] { ficha->SetFichaSomenteLeitura(true); }},
      {"AcoplarVisao", [&] { visao->AcoplarVisao(0); }},
      {"SetTamanhoMaximo", [&] { visao->SetTamanhoMaximo(100, 100); }},
      {"LiberarVisao", [&] { visao->LiberarVisao(); }},
      {"_Release of the sheet",
       [&] {
         // Both references go inside one watched step, so the sheet's destruction, with OnDestroy
         // and the controller's release, is observed as well.
         visao.Reset();
         ficha.Reset();
       }},
      {"_Release of the plug-in", [&] { plugin->_Release(); }},
      {"Desativar", [&] { modulo->Desativar(); }},
      {"SetCentral(nullptr)", [&] { modulo->SetCentral(nullptr); }},
  };
  for (const auto& [nome, passo] : passos) {
    Observacao.Passo = nome;
    passo();
    // Watching stops between steps. The test's own references are dropped at the end of the test
    // with no guard around them, and would otherwise be listed as misplaced.
    Observacao.Passo = nullptr;
  }

  EXPECT_EQ(Observacao.ForaDoLugar, std::vector<std::string>{});
  // Names must match the strings passed to NoHost and NoModulo exactly. An entry missing from
  // Vistos means that spy never ran, so its guard went unchecked and the empty ForaDoLugar proves
  // nothing about it; a newly added spy needs an entry here.
  const std::set<std::string> esperados = {"Central.QueryInterface",
                                           "Central._AddRef",
                                           "Central._Release",
                                           "Registro.RegistrarPluginFicha",
                                           "Registro.DesregistrarPluginFicha",
                                           "Controller._AddRef",
                                           "Controller._Release",
                                           "Controller.NotificarAlteracao",
                                           "Stream.GetSize",
                                           "Stream.GetPosition",
                                           "Stream.SetPosition",
                                           "Stream.Read",
                                           "Stream.Write",
                                           "OnCreate",
                                           "OnDestroy",
                                           "BeforeCarregarFicha",
                                           "BeforeSalvarFicha",
                                           "BeforeLimparFicha",
                                           "OnSetSomenteLeitura",
                                           "GetVisao",
                                           "DestruirVisao"};
  EXPECT_EQ(Observacao.Vistos, esperados);
  FinalizarKELDPluginFicha();
  FinalizarKELDModuloDLL();
}

}  // namespace
