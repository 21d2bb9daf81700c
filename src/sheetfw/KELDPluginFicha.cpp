#include "sheetfw/KELDPluginFicha.h"

#include "data/KELDDataSetUtil.h"
#include "data/KELDStreamUtils.h"
#include "module/KELDModuloDLL.h"
#include "platform/core/Guardas.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Windows1252.h"

#include <algorithm>
#include <exception>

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
    TPrimeiroErro erros;
    erros.Executar([&] { FDataSet.SetSomenteLeitura(FSomenteLeitura); });
    erros.Executar([&] { FDataSet.EnableControls(); });
    if (std::uncaught_exceptions() <= FExcecoes) erros.RelancarPrimeiro();  // not while unwinding
  }
  TDataSetLiberadoGuard(const TDataSetLiberadoGuard&) = delete;
  TDataSetLiberadoGuard& operator=(const TDataSetLiberadoGuard&) = delete;

private:
  TKELDDataSet& FDataSet;
  bool FSomenteLeitura;
  int FExcecoes;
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

void EscreverRegistros(TKELDDataSet& DataSet, const std::vector<TField*>& campos, IKELDStream* Stream) {
  const std::int64_t posicaoContagem = Stream->GetPosition();
  EscreverInteiro(Stream, 0);
  const std::int32_t numero = DataSet.RecNo();
  DataSet.First();
  std::int32_t registros = 0;
  while (!DataSet.Eof()) {
    for (TField* campo : campos) EscreverValorCampo(Stream, campo);
    ++registros;
    DataSet.Next();
  }
  const std::int64_t fim = Stream->GetPosition();
  Stream->SetPosition(posicaoContagem);
  {
    TGuardaEscopo voltarAoFim([&] { Stream->SetPosition(fim); });
    EscreverInteiro(Stream, registros);
  }
  EscreverInteiro(Stream, numero);
}

std::vector<TKFieldDef> LerDescritores(TKELDDataSet* DataSet, IKELDStream* Stream) {
  const std::int64_t posicao = Stream->GetPosition();
  const std::int32_t quantidade = LerInteiro(Stream);
  VerificarContagem(Stream, posicao, quantidade, 6, "campos");
  std::vector<TKFieldDef> defs(static_cast<std::size_t>(quantidade));
  for (TKFieldDef& def : defs) {
    def.Nome = LerString(Stream);
    def.Tipo = LerWord(Stream);
    def.Field = DataSet ? DataSet->FindField(DeAnsi(def.Nome)) : nullptr;
  }
  return defs;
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

void LerRegistro(TKELDDataSet* DataSet, const std::vector<TKFieldDef>& defs, IKELDStream* Stream,
                 TRecusasDeCarga& Recusas) {
  for (const TKFieldDef& def : defs) {
    Variant valor;
    try {
      valor = LerValorCampo(Stream, def.Tipo);
    } catch (const EFichaDanificada& e) {
      throw e.NoCampo(DeAnsi(def.Nome));
    }
    if (DataSet && def.Field && def.Field->FieldKind() == fkData) AtribuirValor(def.Field, valor, Recusas);
  }
}

void LerRegistros(TKELDDataSet* DataSet, const std::vector<TKFieldDef>& defs, IKELDStream* Stream,
                  TCargaDeFicha& Carga) {
  const std::int64_t posicao = Stream->GetPosition();
  const std::int32_t registros = LerInteiro(Stream);
  VerificarRegistros(Stream, posicao, registros, static_cast<std::int64_t>(defs.size()));
  if (!DataSet) {
    for (std::int32_t r = 0; r < registros; ++r) LerRegistro(nullptr, defs, Stream, Carga.Recusas);
    return;
  }
  Carga.Orcamento.Reservar(posicao, registros, DataSet->TamanhoDoRegistro());
  DataSet->First();
  for (std::int32_t r = 0; r < registros; ++r) {
    DataSet->Insert();
    try {
      LerRegistro(DataSet, defs, Stream, Carga.Recusas);
    } catch (const EFichaDanificada&) {
      DataSet->Cancel();  // the record cut short is not kept
      throw;
    }
    DataSet->Post();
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

}  // namespace

// ---- per-dataset save and load -------------------------------------------------------------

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

void SalvarDataSet(TKELDDataSet* DataSet, IKELDStream* Stream) {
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
  EscreverString(Stream, ParaAnsi(DataSet->Name()));
  DataSet->Last();
  if (DataSet->RecordCount() == 0) {
    EscreverInteiro(Stream, 0);
    EscreverInteiro(Stream, 0);
    EscreverInteiro(Stream, -1);
    return;
  }
  EscreverInteiro(Stream, static_cast<std::int32_t>(campos.size()));
  for (TField* campo : campos) {
    EscreverString(Stream, ParaAnsi(campo->FieldName()));
    EscreverWord(Stream, TipoGravado(campo));
  }
  EscreverRegistros(*DataSet, campos, Stream);
}

void CarregarDataSet(TKELDDataSet* DataSet, IKELDStream* Stream, TCargaDeFicha& Carga) {
  const std::vector<TKFieldDef> defs = LerDescritores(DataSet, Stream);
  LerRegistros(DataSet, defs, Stream, Carga);
  const std::int32_t numero = LerInteiro(Stream);
  if (DataSet) PosicionarNoRegistro(*DataSet, numero);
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
  TCargaDeFicha carga;
  while (BytesRestantes(Stream) > 0) CarregarBloco(Stream, carga);
  carga.Recusas.Mostrar();
  AfterCaregarFicha(this);
}

void TKELDFicha::CarregarBloco(IKELDStream* Stream, TCargaDeFicha& Carga) {
  const QString nome = DeAnsi(LerString(Stream));
  auto* alvo = dynamic_cast<TKELDDataSet*>(FindComponent(nome));
  try {
    if (!alvo) {
      CarregarDataSet(nullptr, Stream, Carga);
      return;
    }
    TDataSetLiberadoGuard liberado(*alvo);
    CarregarDataSet(alvo, Stream, Carga);
  } catch (const EFichaDanificada& e) {
    throw e.NoBloco(nome);
  }
}

void KELD_STDCALL TKELDFicha::SalvarFicha(IKELDStream* Stream) {
  BeforeSalvarFicha(this);
  for (TKELDDataSet* ds : DataSets()) SalvarDataSet(ds, Stream);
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
  visao->Constraints().SetMaxWidth(MaxWidth);
  visao->Constraints().SetMaxHeight(MaxHeight);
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
