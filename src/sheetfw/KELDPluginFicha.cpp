#include "sheetfw/KELDPluginFicha.h"

#include "module/KELDModuloDLL.h"
#include "platform/core/Guardas.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Windows1252.h"

#include <algorithm>
#include <exception>
#include <memory>

std::vector<TPluginFicha*>* ListaPluginsFicha = nullptr;

namespace {

// The sheet whose view is being built, for the view's references to the sheet's datasets.
QString NomeFichaEmCriacao;
TKELDFicha* FichaEmCriacao = nullptr;

QString MaiusculasAscii(const QString& texto) {
  QString resultado = texto;
  for (QChar& c : resultado)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return resultado;
}

TComponent* ResolverFichaEmCriacao(const QString& Name) {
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

std::vector<TField*> CamposDeDados(const TDataSet& DataSet) {
  std::vector<TField*> campos;
  for (TField* campo : DataSet.FieldList())
    if (campo->FieldKind() == fkData) campos.push_back(campo);
  return campos;
}

// Moves the dataset back to its bookmark and enables its controls, on every path.
class TPosicaoSalvaGuard {
public:
  explicit TPosicaoSalvaGuard(TKELDDataSet& DataSet) : FDataSet(DataSet), FExcecoes(std::uncaught_exceptions()) {
    FDataSet.DisableControls();
    FMarca = FDataSet.GetBookmark();
  }
  ~TPosicaoSalvaGuard() noexcept(false) {
    TPrimeiroErro erros;
    erros.Executar([&] {
      if (!FMarca.isEmpty()) FDataSet.GotoBookmark(FMarca);
    });
    FDataSet.FreeBookmark(FMarca);
    erros.Executar([&] { FDataSet.EnableControls(); });
    if (std::uncaught_exceptions() <= FExcecoes) erros.RelancarPrimeiro();  // not while unwinding
  }
  TPosicaoSalvaGuard(const TPosicaoSalvaGuard&) = delete;
  TPosicaoSalvaGuard& operator=(const TPosicaoSalvaGuard&) = delete;

private:
  TKELDDataSet& FDataSet;
  TBookmark FMarca;
  int FExcecoes;
};

// The records, from the first: R, then one value per data field of each, then N, the number
// the last record had.
void EscreverRegistros(TKELDDataSet& DataSet, const std::vector<TField*>& Campos, TEscritorFicha& Escritor) {
  Escritor.EscreverInteiro(DataSet.RecordCount());
  const std::int32_t numero = DataSet.RecNo();
  DataSet.First();
  while (!DataSet.Eof()) {
    for (TField* campo : Campos) EscreverValorCampo(Escritor, campo);
    DataSet.Next();
  }
  Escritor.EscreverInteiro(numero);
}

void AtribuirValor(TField* Field, const Variant& Valor, TRecusasDeCarga& Recusas) {
  try {
    Field->SetAsVariant(Valor);
  } catch (const EFichaDanificada&) {
    throw;
  } catch (const Exception& e) {
    Recusas.Recusar(QStringLiteral("Carregando field ") + Field->FieldName() + QStringLiteral(": ") + e.Message());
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
// are still until its block ends, or until the load does.
class TCarregadorDeFicha : public TVisitanteFicha {
public:
  TCarregadorDeFicha(TKELDFicha& Ficha, TRecusasDeCarga& Recusas) : FFicha(Ficha), FRecusas(Recusas) {}

  void IniciarBloco(const QByteArray& Nome) override {
    FAlvo = dynamic_cast<TKELDDataSet*>(FFicha.FindComponent(DeAnsi(Nome)));
    if (FAlvo) FLiberado = std::make_unique<TDataSetLiberadoGuard>(*FAlvo);
  }
  std::int64_t Descritores(const std::vector<TDescritorCampo>& Campos) override {
    if (!FAlvo) return kLerPorCima;
    FDefs.clear();
    for (const TDescritorCampo& campo : Campos)
      FDefs.push_back({campo.Nome, campo.Tipo, FAlvo->FindField(DeAnsi(campo.Nome))});
    return FAlvo->TamanhoDoRegistro();
  }
  void IniciarRegistros(std::int32_t) override { FAlvo->First(); }
  void IniciarRegistro() override { FAlvo->Insert(); }
  void Valor(std::size_t Indice, TValorLido& Valor) override {
    TField* campo = FDefs[Indice].Field;
    if (campo && campo->FieldKind() == fkData) AtribuirValor(campo, Valor.Valor(), FRecusas);
  }
  void TerminarRegistro() override { FAlvo->Post(); }
  void AbandonarRegistro() override { FAlvo->Cancel(); }
  void TerminarBloco(std::int32_t NumeroRegistro) override {
    if (!FAlvo) return;
    PosicionarNoRegistro(*FAlvo, NumeroRegistro);
    FAlvo = nullptr;
    FLiberado->Restaurar();
    FLiberado.reset();
  }

private:
  TKELDFicha& FFicha;
  TRecusasDeCarga& FRecusas;
  TKELDDataSet* FAlvo = nullptr;
  std::unique_ptr<TDataSetLiberadoGuard> FLiberado;  // while FAlvo's block is read
  std::vector<TKFieldDef> FDefs;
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

void TRecusasDeCarga::Recusar(const QString& Mensagem) {
  if (FPrimeiras.size() < kMostradas) FPrimeiras.push_back(Mensagem);
  ++FTotal;
}

void TRecusasDeCarga::Mostrar() {
  if (FTotal == 0) return;
  QString texto = FPrimeiras.join(QLatin1Char('\n'));
  if (FTotal > FPrimeiras.size())
    texto += QStringLiteral("\n... e mais %1 (%2 valores recusados nesta carga)").arg(FTotal - FPrimeiras.size()).arg(FTotal);
  FPrimeiras.clear();
  FTotal = 0;
  ShowMessageBox(texto, TMsgDlgType::mtError);
}

void SalvarDataSet(TKELDDataSet* DataSet, TEscritorFicha& Escritor) {
  if (!DataSet->Active()) return;
  if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) DataSet->Post();
  const std::vector<TField*> campos = CamposDeDados(*DataSet);
  // Such a block could not be loaded back.
  if (campos.empty() && DataSet->RecordCount() > kMaximoRegistrosSemCampos)
    throw Exception(QStringLiteral("%1: %2 registros sem nenhum campo passam do máximo de %3 que uma ficha guarda")
                        .arg(DataSet->Name())
                        .arg(DataSet->RecordCount())
                        .arg(kMaximoRegistrosSemCampos));
  TPosicaoSalvaGuard posicao(*DataSet);
  const QByteArray nome = ParaAnsi(DataSet->Name());
  DataSet->Last();
  if (DataSet->RecordCount() == 0) {
    Escritor.EscreverBlocoVazio(nome);
    return;
  }
  std::vector<TDescritorCampo> descritores;
  for (TField* campo : campos) descritores.push_back({ParaAnsi(campo->FieldName()), TipoGravado(campo)});
  Escritor.EscreverString(nome);
  Escritor.EscreverDescritores(descritores);
  EscreverRegistros(*DataSet, campos, Escritor);
}

// ---- TKELDFicha: life --------------------------------------------------------------------

TKELDFicha::TKELDFicha(TComponent* AOwner) : TComponent(AOwner) {}

TKELDFicha::~TKELDFicha() {
  DestruirVisao();
  Destroying();
  DestroyComponents();
  FFichaVisaoController.Reset();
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
  if (FDestruindo) return 1;
  const KELDInteger restante = --FRefCount;
  if (restante == 0) Free();
  return restante;
}

std::vector<TKELDDataSet*> TKELDFicha::DataSets() const {
  std::vector<TKELDDataSet*> datasets;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* ds = dynamic_cast<TKELDDataSet*>(Components(i))) datasets.push_back(ds);
  return datasets;
}

void TKELDFicha::NotificarAlteracaoDataSet(TDataSet*) {
  if (FFichaVisaoController) FFichaVisaoController->NotificarAlteracao();
}

void KELD_STDCALL TKELDFicha::SetFichaVisaoController(IKELDFichaVisaoController* Controller) {
  FFichaVisaoController = TRef<IKELDFichaVisaoController>::Emprestado(Controller);
}

// ---- TKELDFicha: data --------------------------------------------------------------------

void KELD_STDCALL TKELDFicha::CarregarFicha(IKELDStream* Stream) {
  BeforeCarregarFicha(this);
  LimparFicha();
  Stream->SetPosition(0);
  TRecusasDeCarga recusas;
  {
    TCarregadorDeFicha carregador(*this, recusas);
    LerFicha(Stream, carregador);
  }
  recusas.Mostrar();
  AfterCaregarFicha(this);
}

void KELD_STDCALL TKELDFicha::SalvarFicha(IKELDStream* Stream) {
  BeforeSalvarFicha(this);
  {
    TEscritorFicha escritor(Stream);
    for (TKELDDataSet* ds : DataSets()) SalvarDataSet(ds, escritor);
    escritor.Descarregar();
  }
  AfterSalvarFicha(this);
}

void KELD_STDCALL TKELDFicha::LimparFicha() {
  BeforeLimparFicha(this);
  for (TKELDDataSet* ds : DataSets()) {
    if (!ds->Active()) continue;
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
    TDataSetLiberadoGuard liberado(*ds);
    ds->LimparDataSet();
  }
  AfterLimparFicha(this);
}

void KELD_STDCALL TKELDFicha::SetFichaSomenteLeitura(bool Value) {
  FFichaSomenteLeitura = Value;
  for (TKELDDataSet* ds : DataSets()) ds->SetSomenteLeitura(Value);
  OnSetSomenteLeitura(Value);
}

// ---- TKELDFicha: view --------------------------------------------------------------------

TFrmBaseVisaoFichaClass TKELDFicha::GetClasseVisao() {
  return nullptr;
}

TFrmBaseVisaoFicha* TKELDFicha::GetVisao(KELDHandle AcoplarEm, bool Criar) {
  if (FVisaoInstanciada || !Criar) return FVisaoInstanciada;
  const TFrmBaseVisaoFichaClass classe = GetClasseVisao();
  if (!classe) return nullptr;
  QString nome = ClassName();
  if (nome.startsWith(QLatin1Char('T'))) nome.remove(0, 1);
  NomeFichaEmCriacao = MaiusculasAscii(nome);
  FichaEmCriacao = this;
  RegisterFindGlobalComponentProc(&ResolverFichaEmCriacao);
  // The name is emptied here, not at library shut-down: by then this global may already have
  // been destroyed.
  TGuardaEscopo removerResolvedor([] {
    UnregisterFindGlobalComponentProc(&ResolverFichaEmCriacao);
    NomeFichaEmCriacao.clear();
    FichaEmCriacao = nullptr;
  });
  FVisaoInstanciada = classe(this, AcoplarEm);
  return FVisaoInstanciada;
}

void TKELDFicha::DestruirVisao() {
  FreeAndNil(FVisaoInstanciada);
}

void KELD_STDCALL TKELDFicha::AcoplarVisao(KELDHandle AcoplarEm) {
  if (TFrmBaseVisaoFicha* visao = GetVisao(AcoplarEm, true)) visao->DockIntoWindow(AcoplarEm);
}

void KELD_STDCALL TKELDFicha::LiberarVisao() {
  DestruirVisao();
}

void KELD_STDCALL TKELDFicha::SetTamanhoMaximo(KELDInteger MaxWidth, KELDInteger MaxHeight) {
  TFrmBaseVisaoFicha* visao = GetVisao(0, false);
  if (!visao) return;
  visao->Constraints().SetMaxSize(MaxWidth, MaxHeight);  // a refused height leaves the width too
}

// ---- TPluginFicha ------------------------------------------------------------------------

TPluginFicha::TPluginFicha(const QString& NomePlugin, const QString& DescricaoPlugin, const QString& IDPlugin,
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

void KELD_STDCALL TPluginFicha::CriarFicha(IKELDFicha** Ficha) {
  *Ficha = nullptr;
  if (!FFichaClass) return;
  TKELDFicha* ficha = FFichaClass(nullptr);
  ficha->_AddRef();
  *Ficha = static_cast<IKELDFicha*>(ficha);
}

void TPluginFicha::NotificarModulo(bool Ativar) {
  const TRef<IKELDRegistroFichas> registro =
      ConsultarInterface<IKELDRegistroFichas>(ModuloGlobal ? ModuloGlobal->Central() : nullptr);
  if (!registro) return;
  IKELDPluginFicha* plugin = this;
  if (Ativar)
    registro->RegistrarPluginFicha(plugin);
  else
    registro->DesregistrarPluginFicha(plugin);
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
