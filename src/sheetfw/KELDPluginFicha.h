// The sheet plug-in framework: TKELDFicha, the base class of every sheet (load, save, clear,
// read-only, the host's controller and the view), the plug-in descriptor TPluginFicha that
// offers one kind of sheet to the host, and the per-dataset save and load steps.
#pragma once

#include "data/KELDDataSet.h"
#include "data/KELDFormatoFicha.h"
#include "data/KELDOwnerDatasets.h"
#include "keld/KELDModulo.h"
#include "keld/KELDRef.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/Classes.h"
#include "platform/core/Events.h"
#include "platform/core/System.h"
#include "sheetfw/KELDBaseVisaoFicha.h"

#include <atomic>
#include <string_view>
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

  // Tells the host's controller, when one is set, that the sheet changed.
  void NotificarAlteracaoDataSet(TDataSet* DataSet) override;

  // Frees the view, if any; the field is cleared first.
  virtual void DestruirVisao();
  // The class of the sheet's view; the base has none, and then no view is ever built.
  virtual TFrmBaseVisaoFichaClass GetClasseVisao();
  // The view the sheet owns. With Criar and no view yet, builds one of GetClasseVisao for
  // AcoplarEm, during which the sheet's class name (without its T) resolves to this sheet in
  // the view's stored description; null without a view class, or without Criar and no view.
  virtual TFrmBaseVisaoFicha* GetVisao(KELDHandle AcoplarEm, bool Criar);

  // Clears the sheet, then reads the stream from its start to its end. Damage raises
  // EFichaDanificada naming the block, the field and the offset; what was read before it stays
  // loaded (a record cut short is dropped). Values a field refuses are skipped and shown
  // together in one message box. Read-only mode and the controls are put back on every path.
  void KELD_STDCALL CarregarFicha(IKELDStream* Stream) override;
  // Posts pending edits and writes one block per open dataset at the stream's position. An
  // error of the host's stream ends the save; the stream then holds the bytes written before it.
  void KELD_STDCALL SalvarFicha(IKELDStream* Stream) override;
  // Every dataset takes the mode (a pending edit or insert is cancelled), then
  // OnSetSomenteLeitura fires.
  void KELD_STDCALL SetFichaSomenteLeitura(bool Value) override;
  // Cancels pending edits and empties every open dataset, read-only or not.
  void KELD_STDCALL LimparFicha() override;
  // Builds the view if needed and docks it into the host window AcoplarEm; a sheet without a
  // view class does nothing. A window that cannot take the view raises EInvalidOperation; the
  // view is kept.
  void KELD_STDCALL AcoplarVisao(KELDHandle AcoplarEm) override;
  void KELD_STDCALL LiberarVisao() override;
  // Keeps a counted reference on Controller (null lets go of the one held).
  void KELD_STDCALL SetFichaVisaoController(IKELDFichaVisaoController* Controller) override;
  // Caps the size of the view that exists now; without a view it is not remembered.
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
  std::string_view Nome;  // the saved block's, valid while it is read
  std::uint16_t Tipo = 0;
  TField* Field = nullptr;  // the dataset's field of that name, or none
};

// The values one load could not assign ("Carregando field ..."). The load goes on; at its end
// they are shown in one box: the first few messages and how many there were in all.
class TRecusasDeCarga {
public:
  static constexpr NativeInt kMostradas = 5;
  TRecusasDeCarga() = default;
  // Shows what Mostrar has not shown yet, when an error ends the load.
  ~TRecusasDeCarga();
  TRecusasDeCarga(const TRecusasDeCarga&) = delete;
  TRecusasDeCarga& operator=(const TRecusasDeCarga&) = delete;
  // Counts the refusal; only the first kMostradas messages are kept.
  void Recusar(const String& Mensagem);
  // One box for every refusal so far, if there was any; afterwards there is none.
  void Mostrar();

private:
  TStringDynArray FPrimeiras;
  NativeInt FTotal = 0;
};

// Writes the dataset's block (nothing for a closed dataset), posting a pending edit first; the
// dataset's controls and position are restored on every path. Refuses a dataset without data
// fields that holds more records than a load accepts.
void SalvarDataSet(TKELDDataSet* DataSet, TEscritorFicha& Escritor);

// One kind of sheet, offered to the host while the module is active.
class TPluginFicha : public TInterfacedImpl<IKELDPluginFicha> {
public:
  // Joins ListaPluginsFicha and registers its activation callback with the module, when either
  // exists (a module already active registers the plug-in with the host at once).
  TPluginFicha(const String& NomePlugin, const String& DescricaoPlugin, const String& IDPlugin,
               TKELDFichaClass ClasseFicha);
  // Withdraws the plug-in from the host if the module is active, then leaves the list.
  ~TPluginFicha() override;

  const char* KELD_STDCALL GetNomePlugin() override;
  const char* KELD_STDCALL GetDescricaoPlugin() override;
  const char* KELD_STDCALL GetIDPlugin() override;
  // Writes into *Ficha a new sheet of FichaClass holding the caller's one reference; null
  // without a class. What the sheet's construction raises reaches the caller.
  void KELD_STDCALL CriarFicha(IKELDFicha** Ficha) override;
  // While the descriptor is being destroyed the count no longer moves, so a host that takes
  // and drops a reference while the plug-in is withdrawn cannot free it a second time.
  KELDInteger KELD_STDCALL _AddRef() override;
  KELDInteger KELD_STDCALL _Release() override;

  // The module's activation callback: registers or withdraws the plug-in with the host's plug-in
  // registry; nothing when the module has no central or the central no registry.
  void NotificarModulo(bool Ativar);

  const AnsiString& KELDNomePlugin() const { return FKELDNomePlugin; }
  void SetKELDNomePlugin(const AnsiString& Valor) { FKELDNomePlugin = Valor; }
  const AnsiString& KELDDescricaoPlugin() const { return FKELDDescricaoPlugin; }
  void SetKELDDescricaoPlugin(const AnsiString& Valor) { FKELDDescricaoPlugin = Valor; }
  const AnsiString& KELDIDPlugin() const { return FKELDIDPlugin; }
  void SetKELDIDPlugin(const AnsiString& Valor) { FKELDIDPlugin = Valor; }
  TKELDFichaClass FichaClass() const { return FFichaClass; }
  void SetFichaClass(TKELDFichaClass Valor) { FFichaClass = Valor; }

private:
  AnsiString FKELDNomePlugin;
  AnsiString FKELDDescricaoPlugin;
  AnsiString FKELDIDPlugin;
  TKELDFichaClass FFichaClass = nullptr;
  bool FDestruindo = false;
};

// The live descriptors in creation order (plain pointers); empty outside start-up/shut-down.
extern std::vector<TPluginFicha*>* ListaPluginsFicha;

// Start-up: creates the descriptor list. Shut-down: frees the descriptors still listed, last
// first (each withdraws its plug-in if the module is active), then the list.
void IniciarKELDPluginFicha();
void FinalizarKELDPluginFicha();
