// Shared pictures by URL. A control owns one TURLPicture (the front object); front objects of one
// thread that ask for the same URL, with a compatible size limit, share one TInnerUrlPicture,
// which downloads the URL once, decodes the file into a white-backed bitmap, keeps the download's
// status, keeps pre-scaled renditions (TInnerDesejadoPicture) for the sizes that controls
// announced, and draws the picture, a progress bar or a status text. Inner pictures live in a
// registry of their thread and are counted by hand by the front objects: the last one to leave
// frees the inner picture, cancelling its download. Everything here runs on one thread, the
// user-interface thread; the download's reports reach it through the getter's hidden window.
#pragma once

#include "pictures/KELDURLGetter.h"
#include "platform/core/Events.h"
#include "platform/core/Types.h"
#include "platform/gui/Graphics.h"

#include <memory>
#include <vector>

// One rendition: the inner picture's picture reduced to fit a size that a control announced.
// The key is the size, the three flags and the device pixel ratio; the flags only select the
// rendition. At a ratio above 1 the rendition holds the device's pixels: its fitted size times
// the ratio.
class TInnerDesejadoPicture : public TObject {
public:
  TInnerDesejadoPicture(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional, double Escala = 1);
  ~TInnerDesejadoPicture() override;

  // The pre-scaled bitmap, empty until prepared.
  TPicture* Picture() const { return FPicture.get(); }
  bool PictureCarregado() const { return FPictureCarregado; }
  TPoint TamanhoDesejado() const { return FTamanhoDesejado; }
  int ContadorReferencia() const { return FContadorReferencia; }
  bool Center() const { return FCenter; }
  bool Stretch() const { return FStretch; }
  bool Proportional() const { return FProportional; }
  double Escala() const { return FEscala; }

  bool TemChave(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional, double Escala = 1) const;

private:
  friend class TInnerUrlPicture;

  std::unique_ptr<TPicture> FPicture;
  bool FPictureCarregado = false;
  TPoint FTamanhoDesejado;
  int FContadorReferencia = 0;
  bool FCenter = false;
  bool FStretch = false;
  bool FProportional = false;
  double FEscala = 1;
};

// The shared picture of one URL. Made with Construct<TInnerUrlPicture>(), it registers itself in
// its thread's registry; it is freed by RemoverReferencia when its last holder leaves.
class TInnerUrlPicture : public TObject {
public:
  TInnerUrlPicture();
  ~TInnerUrlPicture() override;

  // Frees every rendition, whatever its count; the controls' announcements are forgotten.
  virtual void LimparDesejados();
  // The URL, set once after creation: starts the download at once.
  virtual void SetURL(const String& Value);
  const String& URL() const { return FURL; }
  // Drops the download in progress, if any, and then tells the subscribers (which may free
  // this object).
  virtual void CancelarDownload();
  // Tells every subscriber, first to last, with this object as sender.
  virtual void NotificarMudanca();
  // Decodes a downloaded file by its extension into a white-backed bitmap and prepares every
  // rendition; a file that cannot be decoded ends in the error status. Never raises.
  virtual void CarregarArquivo(const String& Arquivo);
  // Where the picture goes in Regiao (see the placement rules in the .cpp).
  virtual void CalcularRegiao(const TRect& Regiao, bool Stretch, bool Center, bool Proporcional, TRect& Destino);
  // The first rendition with that key, or null.
  virtual TInnerDesejadoPicture* LocalizarDesejado(int Largura, int Altura, bool Center, bool Stretch,
                                                   bool Proporcional, double Escala = 1);
  // Brings a rendition in line with the picture: scaled while a picture is loaded, empty otherwise.
  virtual void PrepararDesejado(TInnerDesejadoPicture* Desejado);
  void AtualizarDesejados();

  virtual void AdicionarReferencia();
  // May free this object: nothing may touch it after the call.
  virtual void RemoverReferencia();
  // Subscribes Evento, also a second time; the picture holds no reference on its object.
  virtual void AddOnChange(const TNotifyEvent& Evento);
  // Removes the last subscription equal to Evento; nothing when there is none.
  virtual void RemoveOnChange(const TNotifyEvent& Evento);
  // Draws into Regiao of Destino exactly one of: the picture, the progress bar, the status text
  // in parentheses; or nothing. A rendition made for Destino's device pixel ratio is laid one
  // pixel to each of the device's.
  virtual void DesenharEm(TCanvas* Destino, const TRect& Regiao, bool Stretch, bool Center, bool Proporcional,
                          bool BoaQualidade);
  // Counts one more holder of the rendition with that key, making it (prepared at once when a
  // picture is loaded) for the first.
  virtual void AddTamanhoDesejado(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional,
                                  double Escala = 1);
  // Counts one holder less; the last frees the rendition. A key without a rendition changes
  // nothing.
  virtual void RemoveTamanhoDesejado(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional,
                                     double Escala = 1);

  TPicture* Picture() const { return FPicture.get(); }
  bool PictureLoaded() const { return FPictureLoaded; }
  bool Downloading() const { return FDownloading; }
  double Progresso() const { return FProgresso; }
  const String& TextoStatus() const { return FTextoStatus; }
  // Why the picture failed, in a few words ("HTTP 404", "não é uma imagem"); empty unless the
  // status is the error one.
  const String& MotivoFalha() const { return FMotivoFalha; }
  int CountReferencia() const { return FCountReferencia; }
  void SetCountReferencia(int Value) { FCountReferencia = Value; }
  int MaxBytes() const { return FMaxBytes; }
  // Set right after creation, before the first progress report can be handled.
  void SetMaxBytes(int Value) { FMaxBytes = Value; }
  const std::vector<TInnerDesejadoPicture*>& PicturesDesejados() const { return FPicturesDesejados; }

protected:
  // FPicture's own change event; nothing to do.
  virtual void PictureChange(TObject* Sender);
  // Sender is the getter for a failed download, whose failure gives the reason; anyone else
  // (CarregarArquivo, for a file that did not decode) has set the reason already.
  virtual void URLGetterErro(TObject* Sender);
  virtual void URLGetterDados(const String& Arquivo);
  virtual void URLGetterInicio(TObject* Sender);
  // Raises EAbort when the announced size is above a positive size limit.
  virtual void URLGetterProgresso(std::int32_t iPosicao, std::int32_t iMaximo);
  virtual void URLGetterFim(TObject* Sender);

private:
  void DescartarPicture();
  void FalharDecodificacao(const String& Motivo);
  String MotivoDoGetter() const;
  bool DesenharPicture(TCanvas* Destino, const TRect& Regiao, bool Stretch, bool Center, bool Proporcional,
                       bool BoaQualidade);
  void DesenharDesejadoFino(TCanvas* Destino, const TRect& Regiao, const TInnerDesejadoPicture& Desejado);
  bool DesenharProgresso(TCanvas* Destino, const TRect& Regiao);
  bool DesenharStatus(TCanvas* Destino, const TRect& Regiao);

  std::vector<TNotifyEvent> FOnChange;
  std::unique_ptr<TKELDURLGetter> FURLGetter;
  std::unique_ptr<TPicture> FPicture;
  bool FDownloading = false;
  String FTextoStatus;
  String FMotivoFalha;
  bool FPictureLoaded = false;
  double FProgresso = 0;
  int FCountReferencia = 0;
  int FMaxBytes = 0;
  std::vector<TInnerDesejadoPicture*> FPicturesDesejados;  // owned
  String FURL;
  // Expires when this object is freed; lets a method that called out find out whether a
  // subscriber freed it meanwhile.
  std::shared_ptr<int> FVida = std::make_shared<int>(0);
};

// The front object a control owns. Fields start empty; events are raised with this object as
// sender.
class TURLPicture : public TObject {
public:
  TURLPicture();
  // Clears both events, then leaves the inner picture; raises nothing.
  ~TURLPicture() override;

  const String& URL() const { return FURL; }
  // Chooses the picture: joins the first inner picture of that URL whose size limit this
  // object's limit admits, or makes a new one (which starts downloading). The same URL again
  // changes nothing; an empty one leaves the inner picture and shows nothing.
  virtual void SetURL(const String& Value);
  int MaxBytes() const { return FMaxBytes; }
  // Takes effect at the next change of URL.
  void SetMaxBytes(int Value) { FMaxBytes = Value; }

  // The inner picture's picture container, null without an inner picture.
  virtual TPicture* GetPicture() const;
  TPicture* Picture() const { return GetPicture(); }
  bool PictureLoaded() const { return FInner && FInner->PictureLoaded(); }
  double PictureLoadProgresso() const { return FInner ? FInner->Progresso() : 0; }
  bool Downloading() const { return FInner && FInner->Downloading(); }
  // Why the inner picture failed; empty without one, or while it has not failed.
  String MotivoFalha() const { return FInner ? FInner->MotivoFalha() : String(); }
  TInnerUrlPicture* Inner() const { return FInner; }

  // Announces the size and flags the control will draw with, so that a rendition is kept for
  // them; (0, 0) withdraws the announcement. Raises "Dimensões inválidas" for a negative size or
  // one with a single dimension 0, changing nothing. Raises no change event.
  virtual void OtimizarDesenhoPara(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional);
  // Draws into Regiao; with a size announced, into that size at Regiao's top-left corner with the
  // announced flags. Nothing without an inner picture.
  virtual void DesenharEm(TCanvas* Destino, const TRect& Regiao, bool Stretch, bool Center, bool Proporcional,
                          bool BoaQualidade);

  TPoint TamanhoDesejado() const { return FTamanhoDesejado; }
  // The device pixel ratio the announced rendition is made for (1 until set): a control on a
  // screen of a higher ratio sets it, and the announcement moves to a rendition of the device's
  // pixels. Raises no change event.
  double EscalaDesenho() const { return FEscalaDesejada; }
  void SetEscalaDesenho(double Escala);

  // After every change of the inner picture and after it is replaced.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Evento) { FOnChange = Evento; }
  // When the picture object shown differs from the one seen last; after OnChange.
  const TNotifyEvent& OnPictureLoadedChange() const { return FOnPictureLoadedChange; }
  void SetOnPictureLoadedChange(const TNotifyEvent& Evento) { FOnPictureLoadedChange = Evento; }

protected:
  // Leaves the current inner picture (withdrawing the announced size; its last holder frees it)
  // and joins Inner (null: none), then raises the change events.
  virtual void SetInner(TInnerUrlPicture* Inner);
  // OnChange, then OnPictureLoadedChange when the picture shown is another one; stops if
  // OnChange freed this object.
  virtual void InnerChange(TObject* Sender);

private:
  bool TamanhoAnunciado() const { return FTamanhoDesejado.X > 0 || FTamanhoDesejado.Y > 0; }
  void AnunciarEm(TInnerUrlPicture* Inner);
  void RetirarDe(TInnerUrlPicture* Inner);

  TNotifyEvent FOnChange;
  TNotifyEvent FOnPictureLoadedChange;
  TInnerUrlPicture* FInner = nullptr;  // counted in it
  String FURL;
  int FMaxBytes = 0;
  TPoint FTamanhoDesejado;
  bool FCenterDesejado = false;
  bool FStretchDesejado = false;
  bool FProportionalDesejado = false;
  double FEscalaDesejada = 1;
  const TGraphic* FLastGraphicRef = nullptr;  // identity only, never dereferenced
  std::shared_ptr<int> FVida = std::make_shared<int>(0);  // expires when this object is freed
};

// The calling thread's live inner pictures in order of creation; null while it has none.
const std::vector<TInnerUrlPicture*>* InnerPictures();
// The first of the thread's inner pictures whose URL equals URL exactly (case counts), or null.
TInnerUrlPicture* LocalizarInnerPicture(const String& URL);
