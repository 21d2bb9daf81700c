// The sheet plug-in framework: TKELDFicha, the base class of every sheet (load, save, clear,
// read-only, the host's controller and the view), the plug-in descriptor TPluginFicha that
// offers one kind of sheet to the host, and the per-dataset save and load steps.
#pragma once

#include "data/KELDDataSet.h"
#include "data/KELDFormatoFicha.h"
#include "data/KELDOwnerDatasets.h"
#include "keld/KELDModulo.h"
#include "keld/KELDRef.h"
#include "platform/core/Classes.h"
#include "platform/core/Events.h"
#include "platform/core/System.h"
#include "sheetfw/KELDBaseVisaoFicha.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <vector>

class TKELDFicha;

// A sheet class: makes a sheet of that class (through Construct, so its creation event fires).
using TKELDFichaClass = TKELDFicha* (*)(TComponent* AOwner);
template <class T>
TKELDFicha* CriarFichaDaClasse(TComponent* AOwner) {
  return Construct<T>(AOwner);
}

using TReadOnlyEvent = TBoundEvent<bool>;

// The base of every sheet: a data module that owns the sheet's datasets and answers the host's
// IKELDFicha and IKELDFichaVisao. Its reference count is real: 1 while it is being built, 0
// once built, and the sheet frees itself when the host's last reference goes.
class TKELDFicha : public TComponent,
                   public INativeKELDOwnerDatasets,
                   public IKELDFichaVisao,
                   public IKELDFicha {
public:
  explicit TKELDFicha(TComponent* AOwner);
  ~TKELDFicha() override;

  HRESULT KELD_STDCALL QueryInterface(const TGUID& iid, void** Obj) override;
  // Once destruction has begun the count no longer moves (as the descriptor's), so a dataset
  // that notifies the sheet while it is being freed cannot free it a second time.
  KELDInteger KELD_STDCALL _AddRef() override;
  KELDInteger KELD_STDCALL _Release() override;
  KELDInteger RefCount() const { return FRefCount.load(); }

  void NotificarAlteracaoDataSet(TDataSet* DataSet) override;

  virtual void DestruirVisao();
  virtual TFrmBaseVisaoFichaClass GetClasseVisao();
  virtual TFrmBaseVisaoFicha* GetVisao(KELDHandle AcoplarEm, bool Criar);

  void KELD_STDCALL CarregarFicha(IKELDStream* Stream) override;
  void KELD_STDCALL SalvarFicha(IKELDStream* Stream) override;
  void KELD_STDCALL SetFichaSomenteLeitura(bool Value) override;
  void KELD_STDCALL LimparFicha() override;
  void KELD_STDCALL AcoplarVisao(KELDHandle AcoplarEm) override;
  void KELD_STDCALL LiberarVisao() override;
  void KELD_STDCALL SetFichaVisaoController(IKELDFichaVisaoController* Controller) override;
  void KELD_STDCALL SetTamanhoMaximo(KELDInteger MaxWidth, KELDInteger MaxHeight) override;

  IKELDFichaVisaoController* FichaVisaoController() const { return FFichaVisaoController.get(); }
  TFrmBaseVisaoFicha* VisaoInstanciada() const { return FVisaoInstanciada; }
  bool FichaSomenteLeitura() const { return FFichaSomenteLeitura; }

  // The data module's own events: after construction is complete, and before destruction.
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent BeforeCarregarFicha, BeforeSalvarFicha, BeforeLimparFicha;
  TNotifyEvent AfterCaregarFicha, AfterSalvarFicha, AfterLimparFicha;
  TReadOnlyEvent OnSetSomenteLeitura;

protected:
  // Fires OnCreate, then the count drops to 0 for the creator's first reference.
  void AfterConstruction() override;
  // Fires OnDestroy; refused with EInvalidPointer while references are held.
  void BeforeDestruction() override;
  // The sheet's datasets in component order.
  std::vector<TKELDDataSet*> DataSets() const;

private:
  TFrmBaseVisaoFicha* FVisaoInstanciada = nullptr;  // owned by the sheet
  TRef<IKELDFichaVisaoController> FFichaVisaoController;
  std::atomic<KELDInteger> FRefCount{1};
  bool FFichaSomenteLeitura = false;
  bool FDestruindo = false;
};

// One saved field descriptor, matched against the dataset being loaded.
struct TKFieldDef {
  QByteArray Nome;
  std::uint16_t Tipo = 0;
  TField* Field = nullptr;  // the dataset's field of that name, or none
};

// The values one load could not assign ("Carregando field ..."). The load goes on; at its end
// they are shown in one box: the first few messages and how many there were in all.
class TRecusasDeCarga {
public:
  static constexpr qsizetype kMostradas = 5;
  TRecusasDeCarga() = default;
  // Shows what Mostrar has not shown yet, when an error ends the load.
  ~TRecusasDeCarga();
  TRecusasDeCarga(const TRecusasDeCarga&) = delete;
  TRecusasDeCarga& operator=(const TRecusasDeCarga&) = delete;
  void Recusar(const QString& Mensagem);
  // One box for every refusal so far, if there was any; afterwards there is none.
  void Mostrar();

private:
  QStringList FPrimeiras;
  qsizetype FTotal = 0;
};

// Writes the dataset's block (nothing for a closed dataset), posting a pending edit first; the
// dataset's controls and position are restored on every path. Refuses a dataset without data
// fields that holds more records than a load accepts.
void SalvarDataSet(TKELDDataSet* DataSet, TEscritorFicha& Escritor);

// One kind of sheet, offered to the host while the module is active.
class TPluginFicha : public TInterfacedImpl<IKELDPluginFicha> {
public:
  TPluginFicha(const QString& NomePlugin, const QString& DescricaoPlugin, const QString& IDPlugin,
               TKELDFichaClass ClasseFicha);
  ~TPluginFicha() override;

  const char* KELD_STDCALL GetNomePlugin() override { return FKELDNomePlugin.constData(); }
  const char* KELD_STDCALL GetDescricaoPlugin() override { return FKELDDescricaoPlugin.constData(); }
  const char* KELD_STDCALL GetIDPlugin() override { return FKELDIDPlugin.constData(); }
  void KELD_STDCALL CriarFicha(IKELDFicha** Ficha) override;
  // While the descriptor is being destroyed the count no longer moves, so a host that takes
  // and drops a reference while the plug-in is withdrawn cannot free it a second time.
  KELDInteger KELD_STDCALL _AddRef() override;
  KELDInteger KELD_STDCALL _Release() override;

  // The module's activation callback: registers or withdraws the plug-in with the host.
  void NotificarModulo(bool Ativar);

  const QByteArray& KELDNomePlugin() const { return FKELDNomePlugin; }
  void SetKELDNomePlugin(const QByteArray& Valor) { FKELDNomePlugin = Valor; }
  const QByteArray& KELDDescricaoPlugin() const { return FKELDDescricaoPlugin; }
  void SetKELDDescricaoPlugin(const QByteArray& Valor) { FKELDDescricaoPlugin = Valor; }
  const QByteArray& KELDIDPlugin() const { return FKELDIDPlugin; }
  void SetKELDIDPlugin(const QByteArray& Valor) { FKELDIDPlugin = Valor; }
  TKELDFichaClass FichaClass() const { return FFichaClass; }
  void SetFichaClass(TKELDFichaClass Valor) { FFichaClass = Valor; }

private:
  QByteArray FKELDNomePlugin;
  QByteArray FKELDDescricaoPlugin;
  QByteArray FKELDIDPlugin;
  TKELDFichaClass FFichaClass = nullptr;
  bool FDestruindo = false;
};

// The live descriptors in creation order (plain pointers); empty outside start-up/shut-down.
extern std::vector<TPluginFicha*>* ListaPluginsFicha;

// Start-up: creates the descriptor list. Shut-down: frees the descriptors still listed, last
// first (each withdraws its plug-in if the module is active), then the list.
void IniciarKELDPluginFicha();
void FinalizarKELDPluginFicha();
