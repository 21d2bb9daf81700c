#include "sheetfw/KELDPluginFicha.h"

#include "module/KELDModuloDLL.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/Fronteira.h"
#include "platform/core/Guardas.h"
#include "platform/core/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <string_view>
#include <typeinfo>

std::vector<TPluginFicha*>* ListaPluginsFicha = nullptr;

namespace {

// The sheet whose view is being built, for the view's references to the sheet's datasets.
String NomeFichaEmCriacao;
TKELDFicha* FichaEmCriacao = nullptr;

String MaiusculasAscii(String texto) {
  for (WideChar& c : texto)
    if (c >= u'a' && c <= u'z') c = static_cast<WideChar>(c - u'a' + u'A');
  return texto;
}

TComponent* ResolverFichaEmCriacao(const String& Name) {
  return MaiusculasAscii(Name) == NomeFichaEmCriacao ? FichaEmCriacao : nullptr;
}

// Lifts a dataset's read-only mode and its controls' updates for a load or a clear, and puts
// both back on every path: the read-only flag first, then the controls.
class TDataSetLiberadoGuard {
public:
  explicit TDataSetLiberadoGuard(TKELDDataSet& DataSet)
      : FDataSet(DataSet), FSomenteLeitura(DataSet.SomenteLeitura()), FExcecoes(std::uncaught_exceptions()) {
    FDataSet.DisableControls();
    try {
      FDataSet.SetSomenteLeitura(false);
    } catch (...) {
      FDataSet.EnableControls();
      throw;
    }
  }
  ~TDataSetLiberadoGuard() noexcept(false) {
    if (!FRestaurado) Restaurar();
  }
  TDataSetLiberadoGuard(const TDataSetLiberadoGuard&) = delete;
  TDataSetLiberadoGuard& operator=(const TDataSetLiberadoGuard&) = delete;

  // Puts both back now; raises the first error unless another one is already leaving.
  void Restaurar() {
    FRestaurado = true;
    TPrimeiroErro erros;
    erros.Executar([&] { FDataSet.SetSomenteLeitura(FSomenteLeitura); });
    erros.Executar([&] { FDataSet.EnableControls(); });
    if (std::uncaught_exceptions() <= FExcecoes) erros.RelancarPrimeiro();  // not while unwinding
  }

private:
  TKELDDataSet& FDataSet;
  bool FSomenteLeitura;
  int FExcecoes;
  bool FRestaurado = false;
};

// For one load: the clear before it keeps the memory of the datasets' texts for the load to read
// into, and what the load did not take is freed when it ends, as it fails or not.
class TTextosDaCargaGuard {
public:
  explicit TTextosDaCargaGuard(std::vector<TKELDDataSet*> DataSets) : FDataSets(std::move(DataSets)) {
    for (TKELDDataSet* ds : FDataSets) ds->SetGuardarTextos(true);
  }
  ~TTextosDaCargaGuard() {
    for (TKELDDataSet* ds : FDataSets) {
      ds->SetGuardarTextos(false);
      ds->DescartarTextosGuardados();
    }
  }
  TTextosDaCargaGuard(const TTextosDaCargaGuard&) = delete;
  TTextosDaCargaGuard& operator=(const TTextosDaCargaGuard&) = delete;

private:
  std::vector<TKELDDataSet*> FDataSets;
};

void AtribuirValor(TField* Field, const Variant& Valor, TRecusasDeCarga& Recusas) {
  try {
    Field->SetAsVariant(Valor);
  } catch (const EFichaDanificada&) {
    throw;
  } catch (const Exception& e) {
    Recusas.Recusar(String(u"Carregando field ") + Field->FieldName() + u": " + e.Message());
  }
}

// The saved number is the last record's RecNo; it is the index of the last record unless
// records were deleted before the save, so anything outside the loaded records means the last.
void PosicionarNoRegistro(TKELDDataSet& DataSet, std::int32_t Numero) {
  const int registros = DataSet.RecordCount();
  if (registros == 0)
    Numero = -1;
  else if (Numero < 0 || Numero >= registros)
    Numero = registros - 1;
  DataSet.SetRecNo(Numero);
}

// Loads the blocks of a saved sheet into the sheet's datasets: a block's name selects the
// dataset, its descriptors the fields by name, and each saved record is inserted and posted.
// A block whose name is no dataset of the sheet is read over, and so are the values of a
// descriptor that names no data field. The dataset being loaded is writable and its controls
// are still until its block ends, or until the load does. Texts are read into the memory the
// dataset's clear kept from its old records.
class TCarregadorDeFicha : public TVisitanteFicha, private TMemoriaDeTextos {
public:
  TCarregadorDeFicha(TKELDFicha& Ficha, TRecusasDeCarga& Recusas) : FFicha(Ficha), FRecusas(Recusas) {}

  void IniciarBloco(const AnsiString& Nome) override {
    FAlvo = dynamic_cast<TKELDDataSet*>(FFicha.FindComponent(DeAnsi(Nome)));
    if (FAlvo) FLiberado = std::make_unique<TDataSetLiberadoGuard>(*FAlvo);
  }
  std::int64_t Descritores(const std::vector<TDescritorCampo>& Campos) override {
    if (!FAlvo) return kLerPorCima;
    TCamposSalvos::De(*FAlvo).ProcurarTodos(*FAlvo, Campos, FCampos);
    FDefs.clear();
    FAcoes.clear();
    FDefs.reserve(Campos.size());
    FAcoes.reserve(Campos.size());
    for (std::size_t i = 0; i < Campos.size(); ++i) {
      FDefs.push_back({Campos[i].Nome, Campos[i].Tipo, FCampos[i]});
      FAcoes.push_back(AcaoPara(FDefs.back()));
    }
    return FAlvo->TamanhoDoRegistro();
  }
  void IniciarRegistros(std::int32_t) override { FAlvo->First(); }
  void IniciarRegistro() override { FAlvo->Insert(); }
  void Valor(std::size_t Indice, TValorLido& Valor) override {
    TField* campo = FDefs[Indice].Field;
    switch (FAcoes[Indice]) {
      case TAcao::Pular: return;
      case TAcao::Texto:
        if (campo->ReadOnly()) break;
        FAlvo->ArmazenarValor(campo, Valor.Presente() ? Variant(TextoGuardado(Valor, campo->Size())) : Variant::Null());
        return;
      case TAcao::Inteiro:
        if (campo->ReadOnly()) break;
        FAlvo->ArmazenarValor(campo, Valor.Presente() ? Variant(Valor.Numero<std::int32_t>()) : Variant::Null());
        return;
      case TAcao::Atribuir: break;
    }
    AtribuirValor(campo, Valor.Valor(), FRecusas);
  }
  void TerminarRegistro() override { FAlvo->Post(); }
  void AbandonarRegistro() override { FAlvo->Cancel(); }
  void TerminarBloco(std::int32_t NumeroRegistro) override {
    FDefs.clear();  // their names were the block's
    if (!FAlvo) return;
    PosicionarNoRegistro(*FAlvo, NumeroRegistro);
    FAlvo = nullptr;
    FLiberado->Restaurar();
    FLiberado.reset();
  }

private:
  // How a descriptor's values reach their field: read over; texts and integers of the
  // framework's own string and integer fields stored as the setter would store them (a
  // read-only field still goes through the setter, which refuses it); anything else through
  // the field's setter.
  enum class TAcao { Pular, Texto, Inteiro, Atribuir };

  static TAcao AcaoPara(const TKFieldDef& Def) {
    const TField* campo = Def.Field;
    if (!campo || campo->FieldKind() != fkData) return TAcao::Pular;
    // The classes' own type records (a descendant, or a copy of the record, takes the setter).
    const std::type_info* classe = &typeid(*campo);
    if (classe == &typeid(TStringField) && (Def.Tipo == varString || Def.Tipo == varArray)) return TAcao::Texto;
    if (classe == &typeid(TIntegerField) && Def.Tipo == varInteger) return TAcao::Inteiro;
    return TAcao::Atribuir;
  }

  AnsiString Memoria(std::int32_t Tamanho) override { return FAlvo->TomarTextoGuardado(Tamanho); }

  // The setter's cut: the field's size, and the first zero byte.
  AnsiString TextoGuardado(TValorLido& Valor, int Tamanho) {
    AnsiString texto = Valor.Texto(Tamanho, *this);
    if (const std::size_t zero = texto.View().find('\0'); zero != std::string_view::npos)
      texto.Truncate(static_cast<NativeInt>(zero));
    return texto;
  }

  TKELDFicha& FFicha;
  TRecusasDeCarga& FRecusas;
  TKELDDataSet* FAlvo = nullptr;
  std::unique_ptr<TDataSetLiberadoGuard> FLiberado;  // while FAlvo's block is read
  std::vector<TKFieldDef> FDefs;
  std::vector<TField*> FCampos;  // what the descriptors name, before they become FDefs
  std::vector<TAcao> FAcoes;     // one per descriptor
};

}  // namespace

// ---- per-dataset save and the load's refusals ----------------------------------------------

TRecusasDeCarga::~TRecusasDeCarga() {
  try {
    Mostrar();
  } catch (...) {
    // Shown while an error leaves the load; that error is the one the host hears.
  }
}

void TRecusasDeCarga::Recusar(const String& Mensagem) {
  if (std::ssize(FPrimeiras) < kMostradas) FPrimeiras.push_back(Mensagem);
  ++FTotal;
}

void TRecusasDeCarga::Mostrar() {
  if (FTotal == 0) return;
  String texto = String::Join(String(u'\n'), FPrimeiras);
  const NativeInt mostradas = std::ssize(FPrimeiras);
  if (FTotal > mostradas)
    texto += String(u"\n... e mais %1 (%2 valores recusados nesta carga)")
                 .Arg(String::Number(FTotal - mostradas), String::Number(FTotal));
  FPrimeiras.clear();
  FTotal = 0;
  ShowMessageBox(texto, TMsgDlgType::mtError);
}

void SalvarDataSet(TKELDDataSet* DataSet, TEscritorFicha& Escritor) {
  if (!DataSet->Active()) return;
  if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) DataSet->Post();
  Escritor.EscreverDataSet(*DataSet);
}

// ---- TKELDFicha: life --------------------------------------------------------------------

TKELDFicha::TKELDFicha(TComponent* AOwner) : TComponent(AOwner) {}

TKELDFicha::~TKELDFicha() {
  DestruirVisao();
  Destroying();
  DestroyComponents();
  ChamarHostAoDestruir([this] { FFichaVisaoController.Reset(); });
}

void TKELDFicha::AfterConstruction() {
  TComponent::AfterConstruction();
  OnCreate(this);
  --FRefCount;
}

void TKELDFicha::BeforeDestruction() {
  if (FRefCount.load() > 0) throw EInvalidPointer();
  FDestruindo = true;
  OnDestroy(this);
}

HRESULT KELD_STDCALL TKELDFicha::QueryInterface(const TGUID& iid, void** Obj) {
  *Obj = nullptr;
  if (iid == IKELDFicha::IID || iid == IInterface::IID)
    *Obj = static_cast<IKELDFicha*>(this);
  else if (iid == IKELDFichaVisao::IID)
    *Obj = static_cast<IKELDFichaVisao*>(this);
  else if (iid == INativeKELDOwnerDatasets::IID)
    *Obj = static_cast<INativeKELDOwnerDatasets*>(this);
  if (!*Obj) return E_KELD_NOINTERFACE;
  _AddRef();
  return S_KELD_OK;
}

KELDInteger KELD_STDCALL TKELDFicha::_AddRef() {
  return FDestruindo ? 1 : ++FRefCount;
}

KELDInteger KELD_STDCALL TKELDFicha::_Release() {
  return AtenderHost([this] {
    if (FDestruindo) return KELDInteger{1};
    const KELDInteger restante = --FRefCount;
    if (restante == 0) Free();
    return restante;
  });
}

std::vector<TKELDDataSet*> TKELDFicha::DataSets() const {
  std::vector<TKELDDataSet*> datasets;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* ds = dynamic_cast<TKELDDataSet*>(Components(i))) datasets.push_back(ds);
  return datasets;
}

void TKELDFicha::NotificarAlteracaoDataSet(TDataSet*) {
  if (FFichaVisaoController) ChamarHost([this] { FFichaVisaoController->NotificarAlteracao(); });
}

void KELD_STDCALL TKELDFicha::SetFichaVisaoController(IKELDFichaVisaoController* Controller) {
  AtenderHost(
      [&] { ChamarHost([&] { FFichaVisaoController = TRef<IKELDFichaVisaoController>::Emprestado(Controller); }); });
}

// ---- TKELDFicha: data --------------------------------------------------------------------

void KELD_STDCALL TKELDFicha::CarregarFicha(IKELDStream* Stream) {
  AtenderHost([&] {
    BeforeCarregarFicha(this);
    TRecusasDeCarga recusas;
    {
      const TTextosDaCargaGuard textos(DataSets());
      LimparFicha();
      ChamarHost([&] { Stream->SetPosition(0); });
      TCarregadorDeFicha carregador(*this, recusas);
      LerFicha(Stream, carregador);
    }
    recusas.Mostrar();
    AfterCaregarFicha(this);
  });
}

void KELD_STDCALL TKELDFicha::SalvarFicha(IKELDStream* Stream) {
  AtenderHost([&] {
    BeforeSalvarFicha(this);
    {
      TEscritorFicha escritor(Stream);
      for (TKELDDataSet* ds : DataSets()) SalvarDataSet(ds, escritor);
      escritor.Descarregar();
    }
    AfterSalvarFicha(this);
  });
}

void KELD_STDCALL TKELDFicha::LimparFicha() {
  AtenderHost([this] {
    BeforeLimparFicha(this);
    for (TKELDDataSet* ds : DataSets()) {
      if (!ds->Active()) continue;
      if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
      TDataSetLiberadoGuard liberado(*ds);
      ds->LimparDataSet();
    }
    AfterLimparFicha(this);
  });
}

void KELD_STDCALL TKELDFicha::SetFichaSomenteLeitura(bool Value) {
  AtenderHost([&] {
    FFichaSomenteLeitura = Value;
    for (TKELDDataSet* ds : DataSets()) ds->SetSomenteLeitura(Value);
    OnSetSomenteLeitura(Value);
  });
}

// ---- TKELDFicha: view --------------------------------------------------------------------

TFrmBaseVisaoFichaClass TKELDFicha::GetClasseVisao() {
  return nullptr;
}

TFrmBaseVisaoFicha* TKELDFicha::GetVisao(KELDHandle AcoplarEm, bool Criar) {
  if (FVisaoInstanciada || !Criar) return FVisaoInstanciada;
  const TFrmBaseVisaoFichaClass classe = GetClasseVisao();
  if (!classe) return nullptr;
  String nome = ClassName();
  if (nome.StartsWith(u'T')) nome.Remove(0, 1);
  NomeFichaEmCriacao = MaiusculasAscii(nome);
  FichaEmCriacao = this;
  RegisterFindGlobalComponentProc(&ResolverFichaEmCriacao);
  // The name is emptied here, not at library shut-down: by then this global may already have
  // been destroyed.
  TGuardaEscopo removerResolvedor([] {
    UnregisterFindGlobalComponentProc(&ResolverFichaEmCriacao);
    NomeFichaEmCriacao.Clear();
    FichaEmCriacao = nullptr;
  });
  FVisaoInstanciada = classe(this, AcoplarEm);
  return FVisaoInstanciada;
}

void TKELDFicha::DestruirVisao() {
  FreeAndNil(FVisaoInstanciada);
}

void KELD_STDCALL TKELDFicha::AcoplarVisao(KELDHandle AcoplarEm) {
  AtenderHost([&] {
    if (TFrmBaseVisaoFicha* visao = GetVisao(AcoplarEm, true)) visao->DockIntoWindow(AcoplarEm);
  });
}

void KELD_STDCALL TKELDFicha::LiberarVisao() {
  AtenderHost([this] { DestruirVisao(); });
}

void KELD_STDCALL TKELDFicha::SetTamanhoMaximo(KELDInteger MaxWidth, KELDInteger MaxHeight) {
  AtenderHost([&] {
    TFrmBaseVisaoFicha* visao = GetVisao(0, false);
    if (!visao) return;
    visao->Constraints().SetMaxSize(MaxWidth, MaxHeight);  // a refused height leaves the width too
  });
}

// ---- TPluginFicha ------------------------------------------------------------------------

TPluginFicha::TPluginFicha(const String& NomePlugin, const String& DescricaoPlugin, const String& IDPlugin,
                           TKELDFichaClass ClasseFicha)
    : FKELDNomePlugin(ParaAnsi(NomePlugin)),
      FKELDDescricaoPlugin(ParaAnsi(DescricaoPlugin)),
      FKELDIDPlugin(ParaAnsi(IDPlugin)),
      FFichaClass(ClasseFicha) {
  if (ListaPluginsFicha) ListaPluginsFicha->push_back(this);
  if (ModuloGlobal) ModuloGlobal->RegistrarMetodoNotify(TMetodoNotificarModulo(this, &TPluginFicha::NotificarModulo));
}

TPluginFicha::~TPluginFicha() {
  FDestruindo = true;
  if (ModuloGlobal) ModuloGlobal->DesregistrarMetodoNotify(TMetodoNotificarModulo(this, &TPluginFicha::NotificarModulo));
  if (ListaPluginsFicha) {
    auto& lista = *ListaPluginsFicha;
    const auto it = std::find(lista.begin(), lista.end(), this);
    if (it != lista.end()) lista.erase(it);
  }
}

KELDInteger KELD_STDCALL TPluginFicha::_AddRef() {
  return FDestruindo ? 1 : TInterfacedImpl::_AddRef();
}

KELDInteger KELD_STDCALL TPluginFicha::_Release() {
  return FDestruindo ? 1 : TInterfacedImpl::_Release();
}

const char* KELD_STDCALL TPluginFicha::GetNomePlugin() {
  return AtenderHost([this] { return FKELDNomePlugin.c_str(); });
}

const char* KELD_STDCALL TPluginFicha::GetDescricaoPlugin() {
  return AtenderHost([this] { return FKELDDescricaoPlugin.c_str(); });
}

const char* KELD_STDCALL TPluginFicha::GetIDPlugin() {
  return AtenderHost([this] { return FKELDIDPlugin.c_str(); });
}

void KELD_STDCALL TPluginFicha::CriarFicha(IKELDFicha** Ficha) {
  AtenderHost([&] {
    *Ficha = nullptr;
    if (!FFichaClass) return;
    TKELDFicha* ficha = FFichaClass(nullptr);
    ficha->_AddRef();
    *Ficha = static_cast<IKELDFicha*>(ficha);
  });
}

// The registry is the host's: asking for it, the call and its release are one call into the host.
void TPluginFicha::NotificarModulo(bool Ativar) {
  IKELDCentral* central = ModuloGlobal ? ModuloGlobal->Central() : nullptr;
  IKELDPluginFicha* plugin = this;
  ChamarHost([&] {
    const TRef<IKELDRegistroFichas> registro = ConsultarInterface<IKELDRegistroFichas>(central);
    if (!registro) return;
    if (Ativar)
      registro->RegistrarPluginFicha(plugin);
    else
      registro->DesregistrarPluginFicha(plugin);
  });
}

// ---- start-up and shut-down --------------------------------------------------------------

void IniciarKELDPluginFicha() {
  if (!ListaPluginsFicha) ListaPluginsFicha = new std::vector<TPluginFicha*>();
}

void FinalizarKELDPluginFicha() {
  if (!ListaPluginsFicha) return;
  TPrimeiroErro erros;
  // Each descriptor leaves the list as it is freed; one the host still holds stays alive.
  for (std::size_t i = ListaPluginsFicha->size(); i-- > 0;) {
    if (i < ListaPluginsFicha->size()) erros.Executar([&] { (*ListaPluginsFicha)[i]->Free(); });
  }
  delete ListaPluginsFicha;
  ListaPluginsFicha = nullptr;
  erros.RelancarPrimeiro();
}
