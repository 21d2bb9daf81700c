/*
 * Checks a small sheet and its plug-in descriptor from the host's side, through the interfaces the
 * host calls. NovaFicha gives the sheet tests a counted reference and fills a raw pointer for
 * looking inside, which is good only while a reference lives. Host doubles count notifications,
 * registrations and references, so a test can tell what the sheet or the module did to them. The
 * descriptor tests work on global module state, so they start the module before the plug-in layer
 * and take the two down in reverse.
 */
#include "FichaFixture.h"

#include "module/KELDModuloDLL.h"
#include "HostCentral.h"

#include <gtest/gtest.h>

namespace {

// Collects event names in firing order. After Ligar the sheet's events point at this object, so it
// must stay in place while they can fire.
class TEventos {
public:
  void Ligar(TKELDFicha* f) {
    f->BeforeCarregarFicha = {this, &TEventos::BeforeCarregar};
    // The member really is spelled "Caregar"; the expected list in the load test repeats that
    // spelling.
    f->AfterCaregarFicha = {this, &TEventos::AfterCarregar};
    f->BeforeLimparFicha = {this, &TEventos::BeforeLimpar};
    f->AfterLimparFicha = {this, &TEventos::AfterLimpar};
    f->BeforeSalvarFicha = {this, &TEventos::BeforeSalvar};
    f->AfterSalvarFicha = {this, &TEventos::AfterSalvar};
    f->OnSetSomenteLeitura = {this, &TEventos::SomenteLeitura};
  }
  std::vector<std::string> Lista;

private:
  void BeforeCarregar(TObject*) { Lista.push_back("BeforeCarregarFicha"); }
  void AfterCarregar(TObject*) { Lista.push_back("AfterCaregarFicha"); }
  void BeforeLimpar(TObject*) { Lista.push_back("BeforeLimparFicha"); }
  void AfterLimpar(TObject*) { Lista.push_back("AfterLimparFicha"); }
  void BeforeSalvar(TObject*) { Lista.push_back("BeforeSalvarFicha"); }
  void AfterSalvar(TObject*) { Lista.push_back("AfterSalvarFicha"); }
  void SomenteLeitura(bool v) { Lista.push_back(v ? "OnSetSomenteLeitura(true)" : "OnSetSomenteLeitura(false)"); }
};

TEST(TKELDFicha, CountsItsReferencesAndFreesItselfAtZero) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  EXPECT_EQ(f->RefCount(), 1);
  TRef<IKELDFichaVisao> visao = ficha.Como<IKELDFichaVisao>();
  ASSERT_TRUE(visao);
  EXPECT_EQ(f->RefCount(), 2);
  // Casting back down from the interface must give the very same sheet, which shows that the query
  // handed out another face of it and not a separate object.
  EXPECT_EQ(static_cast<TKELDFicha*>(static_cast<IKELDFichaVisao*>(visao.get())), f);
  EXPECT_THROW(f->Free(), EInvalidPointer);
  visao.Reset();
  auto controller = TRef<THostVisaoController>::Emprestado(new THostVisaoController);
  // The temporary interface reference ends with this statement, so `ficha` is again the only one
  // and its Reset below frees the sheet.
  ficha.Como<IKELDFichaVisao>()->SetFichaVisaoController(controller.get());
  EXPECT_EQ(controller->RefCount(), 2);
  ficha.Reset();  // frees the sheet, which gives the controller back
  EXPECT_EQ(controller->RefCount(), 1);
}

// A dataset that tells the sheet of a change while the sheet is being freed takes and drops a
// reference: the count must not go 0 -> 1 -> 0 and free the sheet a second time.
TEST(TKELDFicha, ANotificationDuringDestructionDoesNotFreeTheSheetTwice) {
  struct TCancelarAoDestruir {
    TKELDDataSet* DataSet;
    void Cancelar(TObject*) { DataSet->Cancel(); }
  };
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  auto controller = TRef<THostVisaoController>::Emprestado(new THostVisaoController);
  ficha.Como<IKELDFichaVisao>()->SetFichaVisaoController(controller.get());
  f->Caixa->Append();
  TCancelarAoDestruir cancelar{f->Caixa};
  // The insert is still pending when the sheet goes, so Cancel has something to undo and notifies
  // from inside the destruction.
  f->OnDestroy = TNotifyEvent(&cancelar, &TCancelarAoDestruir::Cancelar);
  ficha.Reset();
  EXPECT_EQ(controller->Notificacoes(), 2);  // the insert, then the cancel during destruction
  EXPECT_EQ(controller->RefCount(), 1);
}

TEST(TKELDFicha, LoadFiresItsEventsInOrderAndAnEmptyStreamOnlyClears) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  // One posted record, so that the zero count at the end proves the clearing.
  f->Caixa->Append();
  f->Caixa->Post();
  TEventos eventos;
  eventos.Ligar(f);
  ficha->CarregarFicha(Stream().get());
  EXPECT_EQ(eventos.Lista, (std::vector<std::string>{"BeforeCarregarFicha", "BeforeLimparFicha", "AfterLimparFicha",
                                                     "AfterCaregarFicha"}));
  EXPECT_EQ(f->Caixa->RecordCount(), 0);
}

TEST(TKELDFicha, ReadOnlySurvivesLoadAndClear) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  ficha->SetFichaSomenteLeitura(true);
  // Loading still inserts its record although the datasets are read-only; only the direct Append
  // at the end is refused.
  ficha->CarregarFicha(Stream(ExemploTrabalhado()).get());
  EXPECT_EQ(f->Caixa->RecordCount(), 1);
  ficha->LimparFicha();
  EXPECT_EQ(f->Caixa->RecordCount(), 0);
  for (TKELDDataSet* ds : {f->Caixa, f->Extra}) EXPECT_TRUE(ds->SomenteLeitura());
  EXPECT_THROW(f->Caixa->Append(), EKELDSomenteLeitura);
}

TEST(TKELDFicha, SettingReadOnlyCancelsPendingEditsThenFiresItsEvent) {
  // The sheet accepts an Append, so it starts writable and `false` changes nothing. The pending
  // edit must still be cancelled and the event fired: there is no shortcut for an unchanged value.
  for (bool valor : {true, false}) {
    TFichaPequena* f;
    auto ficha = NovaFicha(f);
    f->Caixa->Append();
    f->Nome->SetAsString(QStringLiteral("digitado"));
    TEventos eventos;
    eventos.Ligar(f);
    ficha->SetFichaSomenteLeitura(valor);
    EXPECT_EQ(f->Caixa->State(), dsBrowse);
    EXPECT_EQ(f->Caixa->RecordCount(), 0);
    EXPECT_EQ(eventos.Lista.size(), 1u);
    EXPECT_EQ(f->FichaSomenteLeitura(), valor);
  }
}

TEST(TKELDFicha, TheControllerHearsEveryChangeAlsoDuringALoad) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  auto controller = TRef<THostVisaoController>::Emprestado(new THostVisaoController);
  ficha.Como<IKELDFichaVisao>()->SetFichaVisaoController(controller.get());
  // Three records in CaixadeTexto, from a sheet saved elsewhere.
  TFichaPequena* origem;
  auto fichaOrigem = NovaFicha(origem);
  for (int i = 0; i < 3; ++i) {
    origem->Caixa->Append();
    origem->Idade->SetAsInteger(i);
    origem->Caixa->Post();
  }
  auto s = Stream();
  fichaOrigem->SalvarFicha(s.get());
  ficha->CarregarFicha(s.get());
  // One notification for each loaded record. The source sheet has no controller, so its own
  // inserts are not counted; the Edit and the Cancel below add one each, 3 + 2 = 5.
  EXPECT_EQ(controller->Notificacoes(), 3);
  f->Caixa->Edit();
  f->Caixa->Cancel();
  EXPECT_EQ(controller->Notificacoes(), 5);
  ficha.Como<IKELDFichaVisao>()->SetFichaVisaoController(nullptr);
  EXPECT_EQ(controller->RefCount(), 1);
}

TEST(TKELDFicha, WithoutAViewClassTheViewCallsDoNothing) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  TRef<IKELDFichaVisao> visao = ficha.Como<IKELDFichaVisao>();
  visao->SetTamanhoMaximo(100, 100);
  visao->AcoplarVisao(1234);
  EXPECT_EQ(f->VisaoInstanciada(), nullptr);
  visao->LiberarVisao();
}

// A central that keeps what the descriptor registers.
struct TModuloDeTeste {
  TModuloDeTeste() {
    IniciarKELDModuloDLL();
    IniciarKELDPluginFicha();
    Central = TRef<THostCentral>::Emprestado(new THostCentral);
    ModuloGlobal->SetCentral(Central.get());
  }
  // The central is withdrawn while ModuloGlobal still exists, and before the Central member drops
  // its own reference, which happens after this body.
  ~TModuloDeTeste() {
    FinalizarKELDPluginFicha();
    ModuloGlobal->SetCentral(nullptr);
    FinalizarKELDModuloDLL();
  }
  TRef<THostCentral> Central;
};

TEST(TPluginFicha, RegistersOnActivationAndWithdrawsTheSamePointer) {
  TModuloDeTeste modulo;
  auto* plugin = Construct<TPluginFicha>(QStringLiteral("Marwen Glade"), QStringLiteral("Descrição"),
                                         QStringLiteral("id"), &CriarFichaDaClasse<TFichaPequena>);
  EXPECT_EQ(ListaPluginsFicha->size(), 1u);
  EXPECT_EQ(modulo.Central->Registros(), 0);
  ModuloGlobal->Ativar();
  ASSERT_EQ(modulo.Central->Plugins().size(), 1u);
  IKELDPluginFicha* registrado = modulo.Central->Plugins().front().get();
  EXPECT_EQ(registrado, static_cast<IKELDPluginFicha*>(plugin));
  // The host gets single-byte text: \xE7 is "ç" and \xE3 is "ã", one byte each where UTF-8 would
  // take two.
  EXPECT_STREQ(registrado->GetDescricaoPlugin(), "Descri\xE7\xE3o");
  TRef<IKELDFicha> ficha;
  registrado->CriarFicha(ficha.Saida());
  EXPECT_TRUE(ficha);
  EXPECT_THROW(plugin->Free(), EInvalidPointer);  // the host holds it
  ModuloGlobal->Desativar();
  EXPECT_EQ(modulo.Central->Desregistros(), 1);
  // The host let go of its only reference: the descriptor is gone and no longer registers.
  EXPECT_TRUE(ListaPluginsFicha->empty());
  ModuloGlobal->Ativar();
  EXPECT_EQ(modulo.Central->Registros(), 1);
  ModuloGlobal->Desativar();
}

// A registry that counts what it is told and keeps no reference.
class TRegistroContador : public THostInterfaced<IKELDCentral, IKELDRegistroFichas> {
public:
  HRESULT KELD_STDCALL RegistrarPluginFicha(IKELDPluginFicha* Plugin) override {
    Registrados.push_back(Plugin);
    return S_KELD_OK;
  }
  HRESULT KELD_STDCALL DesregistrarPluginFicha(IKELDPluginFicha* Plugin) override {
    Desregistrados.push_back(Plugin);
    return S_KELD_OK;
  }
  // Plain addresses that hold no reference. The test only compares them, so they serve even once a
  // descriptor is gone.
  std::vector<IKELDPluginFicha*> Registrados, Desregistrados;
};

TEST(TPluginFicha, AnnouncesItselfWhenCreatedWhileActiveAndWithdrawsAtShutDown) {
  IniciarKELDModuloDLL();
  IniciarKELDPluginFicha();
  auto central = TRef<TRegistroContador>::Emprestado(new TRegistroContador);
  ModuloGlobal->SetCentral(static_cast<IKELDCentral*>(central.get()));
  ModuloGlobal->Ativar();
  auto* plugin = Construct<TPluginFicha>(QString(), QString(), QString(), nullptr);
  ASSERT_EQ(central->Registrados, std::vector<IKELDPluginFicha*>{plugin});
  EXPECT_STREQ(plugin->GetNomePlugin(), "");
  // A non-null start value, so that the null afterwards proves CriarFicha wrote to its output.
  IKELDFicha* ficha = reinterpret_cast<IKELDFicha*>(1);
  plugin->CriarFicha(&ficha);
  EXPECT_EQ(ficha, nullptr);  // no sheet class
  // The module is still active here: shutting the plug-in layer down must withdraw the descriptor
  // without a Desativar.
  FinalizarKELDPluginFicha();
  EXPECT_EQ(central->Desregistrados, std::vector<IKELDPluginFicha*>{plugin});
  EXPECT_EQ(ListaPluginsFicha, nullptr);
  ModuloGlobal->SetCentral(nullptr);
  FinalizarKELDModuloDLL();
}

}  // namespace
