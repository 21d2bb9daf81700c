#include "pictures/KELDUrlPicture.h"

#include "pictures/KELDColorScheme.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Imaging.h"

#include <algorithm>
#include <cmath>

namespace {

const String StatusCarregando = u"Carregando";
const String StatusRecebendo = u"Carregando..";
const String StatusAbortado = u"Download Abortado";
const String StatusErro = u"Erro ao carregar imagem";
const String MotivoNaoImagem = u"não é uma imagem";
const String MotivoImagemGrande = u"imagem grande demais";

// The calling thread's inner pictures; created with the first, freed with the last.
thread_local std::vector<TInnerUrlPicture*>* ListaInnerPictures = nullptr;

void Registrar(TInnerUrlPicture* Inner) {
  if (!ListaInnerPictures) ListaInnerPictures = new std::vector<TInnerUrlPicture*>;
  ListaInnerPictures->push_back(Inner);
}

void Desregistrar(TInnerUrlPicture* Inner) {
  if (!ListaInnerPictures) return;
  auto& lista = *ListaInnerPictures;
  lista.erase(std::remove(lista.begin(), lista.end(), Inner), lista.end());
  if (!lista.empty()) return;
  delete ListaInnerPictures;
  ListaInnerPictures = nullptr;
}

// The nearest integer; a half goes to the even neighbour, whatever the rounding mode.
int Arredondar(double Valor) {
  double inteiro = std::floor(Valor);
  const double resto = Valor - inteiro;
  if (resto > 0.5 || (resto == 0.5 && std::fmod(inteiro, 2.0) != 0)) inteiro += 1;
  return static_cast<int>(inteiro);
}

bool TemPicture(const TPicture* Picture) {
  return Picture && Picture->Graphic() && !Picture->Graphic()->Empty();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TInnerDesejadoPicture

TInnerDesejadoPicture::TInnerDesejadoPicture(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional,
                                             double Escala)
    : FPicture(std::make_unique<TPicture>()),
      FTamanhoDesejado{Largura, Altura},
      FCenter(Center),
      FStretch(Stretch),
      FProportional(Proporcional),
      FEscala(Escala) {}

TInnerDesejadoPicture::~TInnerDesejadoPicture() = default;

bool TInnerDesejadoPicture::TemChave(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional,
                                     double Escala) const {
  return FTamanhoDesejado.X == Largura && FTamanhoDesejado.Y == Altura && FCenter == Center && FStretch == Stretch &&
         FProportional == Proporcional && FEscala == Escala;
}

// ---------------------------------------------------------------------------------------------
// TInnerUrlPicture: life, references, subscribers

TInnerUrlPicture::TInnerUrlPicture()
    : FURLGetter(std::make_unique<TKELDURLGetter>()), FPicture(std::make_unique<TPicture>()) {
  FPicture->SetOnChange(TNotifyEvent(this, &TInnerUrlPicture::PictureChange));
  FURLGetter->SetOnInicio(TNotifyEvent(this, &TInnerUrlPicture::URLGetterInicio));
  FURLGetter->SetOnErro(TNotifyEvent(this, &TInnerUrlPicture::URLGetterErro));
  FURLGetter->SetOnProgresso(TURLGetterProgressoEvento(this, &TInnerUrlPicture::URLGetterProgresso));
  FURLGetter->SetOnDados(TURLGetterDadosEvento(this, &TInnerUrlPicture::URLGetterDados));
  FURLGetter->SetOnFim(TNotifyEvent(this, &TInnerUrlPicture::URLGetterFim));
  Registrar(this);
}

// Cancelling the download still tells the subscribers that remain; front objects have left by
// then.
TInnerUrlPicture::~TInnerUrlPicture() {
  LimparDesejados();
  CancelarDownload();
  Desregistrar(this);
  FURLGetter.reset();
  FPicture->SetOnChange(TNotifyEvent());
  FPicture.reset();
}

void TInnerUrlPicture::AdicionarReferencia() {
  ++FCountReferencia;
}

void TInnerUrlPicture::RemoverReferencia() {
  if (--FCountReferencia <= 0) Free();
}

void TInnerUrlPicture::AddOnChange(const TNotifyEvent& Evento) {
  FOnChange.push_back(Evento);
}

void TInnerUrlPicture::RemoveOnChange(const TNotifyEvent& Evento) {
  const auto achado = std::find(FOnChange.rbegin(), FOnChange.rend(), Evento);
  if (achado != FOnChange.rend()) FOnChange.erase(std::next(achado).base());
}

// A subscriber may unsubscribe others, or free this object: the walk never goes past the end
// of the list and stops once this object is gone.
void TInnerUrlPicture::NotificarMudanca() {
  const std::weak_ptr<int> vivo = FVida;
  const std::size_t chamadas = FOnChange.size();
  for (std::size_t i = 0; i < chamadas && i < FOnChange.size(); ++i) {
    const TNotifyEvent evento = FOnChange[i];
    evento(this);
    if (vivo.expired()) return;
  }
}

void TInnerUrlPicture::PictureChange(TObject*) {}

// ---------------------------------------------------------------------------------------------
// Download

void TInnerUrlPicture::SetURL(const String& Value) {
  if (Value == FURL) return;
  const std::weak_ptr<int> vivo = FVida;
  FURL = Value;
  CancelarDownload();
  if (vivo.expired()) return;
  FDownloading = false;
  FTextoStatus.Clear();
  FMotivoFalha.Clear();
  FPictureLoaded = false;
  FPicture->SetGraphic(nullptr);
  NotificarMudanca();
  if (vivo.expired() || FURL.IsEmpty()) return;
  AtualizarDesejados();
  FURLGetter->CarregarURL(FURL);
}

void TInnerUrlPicture::CancelarDownload() {
  const std::weak_ptr<int> vivo = FVida;
  FURLGetter->PararDownload();
  if (vivo.expired() || !FDownloading) return;
  FDownloading = false;
  NotificarMudanca();
}

void TInnerUrlPicture::URLGetterInicio(TObject*) {
  FDownloading = true;
  FTextoStatus = StatusCarregando;
  FProgresso = 0;
  NotificarMudanca();
}

// The file is sent ahead of the progress reports posted before it, so reports may arrive once
// the picture is decoded or has failed, or after an abort: they change nothing then, except
// that one announcing a size above the limit still stops the download and drops the picture,
// so an aborted download never shows one.
void TInnerUrlPicture::URLGetterProgresso(std::int32_t iPosicao, std::int32_t iMaximo) {
  const bool acimaDoLimite = iMaximo > 0 && FMaxBytes > 0 && iMaximo > FMaxBytes;
  if (!FDownloading && (!acimaDoLimite || FURLGetter->Abortado())) return;
  if (FDownloading) {
    FTextoStatus = StatusRecebendo;
    FProgresso = iMaximo > 0 ? double(iPosicao) / double(iMaximo) * 100.0 : -1.0;
  }
  if (acimaDoLimite) DescartarPicture();
  const std::weak_ptr<int> vivo = FVida;
  NotificarMudanca();
  if (acimaDoLimite && !vivo.expired()) throw EAbort();
}

void TInnerUrlPicture::URLGetterFim(TObject*) {
  FDownloading = false;
  if (FURLGetter->Abortado()) FTextoStatus = StatusAbortado;
  NotificarMudanca();
}

void TInnerUrlPicture::URLGetterErro(TObject* Sender) {
  if (Sender == FURLGetter.get()) FMotivoFalha = MotivoDoGetter();
  FDownloading = false;
  FPictureLoaded = false;
  FTextoStatus = StatusErro;
  NotificarMudanca();
}

// The file is sent synchronously, so it can arrive after the size limit stopped the download:
// an aborted download keeps its status and shows no picture.
void TInnerUrlPicture::URLGetterDados(const String& Arquivo) {
  const std::weak_ptr<int> vivo = FVida;
  if (!FURLGetter->Abortado()) CarregarArquivo(Arquivo);
  if (!vivo.expired()) FDownloading = false;
}

void TInnerUrlPicture::DescartarPicture() {
  FPictureLoaded = false;
  FPicture->SetGraphic(nullptr);
  AtualizarDesejados();
}

// ---------------------------------------------------------------------------------------------
// Decoding

// The temporary picture's pixels move into the bitmap that FPicture ends up holding: a decoded
// picture is never copied, only converted in place to opaque pixels on white. Renditions of an
// earlier picture are emptied first, so that each is prepared again from the new one.
void TInnerUrlPicture::CarregarArquivo(const String& Arquivo) {
  DescartarPicture();
  try {
    TPicture temporaria;
    temporaria.LoadFromFile(Arquivo);
    std::unique_ptr<TBitmap> bitmap = CreateBitmapOnWhite(*temporaria.Graphic());
    FPicture->SetGraphic(bitmap.get());
    FPictureLoaded = true;
    AtualizarDesejados();
  } catch (const EPictureTooLarge&) {
    FalharDecodificacao(MotivoImagemGrande);
    return;
  } catch (...) {
    FalharDecodificacao(MotivoNaoImagem);
    return;
  }
  NotificarMudanca();
}

void TInnerUrlPicture::FalharDecodificacao(const String& Motivo) {
  DescartarPicture();
  FMotivoFalha = Motivo;
  URLGetterErro(this);
}

// The protocol's name goes with a server's status: an ftp address's reply is not an HTTP one.
String TInnerUrlPicture::MotivoDoGetter() const {
  const std::optional<TEnderecoURL> endereco = EnderecoAceito(FURL);
  const TEsquemaURL esquema = endereco ? endereco->Esquema : TEsquemaURL::HTTP;
  return DescreverFalha(FURLGetter->Falha(), FURLGetter->CodigoResposta(), esquema);
}

// ---------------------------------------------------------------------------------------------
// Renditions

TInnerDesejadoPicture* TInnerUrlPicture::LocalizarDesejado(int Largura, int Altura, bool Center, bool Stretch,
                                                           bool Proporcional, double Escala) {
  for (TInnerDesejadoPicture* desejado : FPicturesDesejados)
    if (desejado->TemChave(Largura, Altura, Center, Stretch, Proporcional, Escala)) return desejado;
  return nullptr;
}

void TInnerUrlPicture::AddTamanhoDesejado(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional,
                                          double Escala) {
  TInnerDesejadoPicture* desejado = LocalizarDesejado(Largura, Altura, Center, Stretch, Proporcional, Escala);
  if (!desejado) {
    auto novo = std::make_unique<TInnerDesejadoPicture>(Largura, Altura, Center, Stretch, Proporcional, Escala);
    if (FPictureLoaded) PrepararDesejado(novo.get());
    FPicturesDesejados.push_back(novo.get());
    desejado = novo.release();
  }
  ++desejado->FContadorReferencia;
}

void TInnerUrlPicture::RemoveTamanhoDesejado(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional,
                                             double Escala) {
  TInnerDesejadoPicture* desejado = LocalizarDesejado(Largura, Altura, Center, Stretch, Proporcional, Escala);
  if (!desejado || --desejado->FContadorReferencia >= 1) return;
  FPicturesDesejados.erase(std::find(FPicturesDesejados.begin(), FPicturesDesejados.end(), desejado));
  desejado->Free();
}

// The rendition fits the picture into its size proportionally and never enlarges it, whatever
// the rendition's own flags say; for a device pixel ratio above 1 that fitted size is then made
// at the device's pixels, from the picture itself.
void TInnerUrlPicture::PrepararDesejado(TInnerDesejadoPicture* Desejado) {
  if (FPictureLoaded && !Desejado->FPictureCarregado) {
    Desejado->FPicture->SetGraphic(nullptr);
    TBitmap* bitmap = Desejado->FPicture->Bitmap();
    TRect tamanho;
    CalcularRegiao(TRect(0, 0, Desejado->FTamanhoDesejado.X, Desejado->FTamanhoDesejado.Y), false, true, true,
                   tamanho);
    const double escala = Desejado->FEscala;
    bitmap->SetSize(int(std::lround(tamanho.Width() * escala)), int(std::lround(tamanho.Height() * escala)));
    const TRect todo(0, 0, bitmap->Width(), bitmap->Height());
    if (auto* origem = dynamic_cast<TBitmap*>(FPicture->Graphic()))
      DesenharAltaQualidade(bitmap->Canvas(), todo, origem);
    else if (!bitmap->Empty())
      bitmap->Canvas()->StretchDraw(todo, FPicture->Graphic());
    Desejado->FPictureCarregado = true;
  } else if (!FPictureLoaded && Desejado->FPictureCarregado) {
    Desejado->FPicture->SetGraphic(nullptr);
    Desejado->FPictureCarregado = false;
  }
}

void TInnerUrlPicture::AtualizarDesejados() {
  for (TInnerDesejadoPicture* desejado : FPicturesDesejados) PrepararDesejado(desejado);
}

void TInnerUrlPicture::LimparDesejados() {
  while (!FPicturesDesejados.empty()) {
    TInnerDesejadoPicture* ultimo = FPicturesDesejados.back();
    FPicturesDesejados.pop_back();
    try {
      ultimo->Free();
    } catch (...) {
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

// Neither flag: natural size at the top left (or centred). Stretch alone: the whole region.
// Proporcional alone: natural size, reduced proportionally when larger than the region. Both:
// enlarged or reduced proportionally to fit the region.
void TInnerUrlPicture::CalcularRegiao(const TRect& Regiao, bool Stretch, bool Center, bool Proporcional,
                                      TRect& Destino) {
  const int pw = FPicture->Width();
  const int ph = FPicture->Height();
  const int w0 = Regiao.Width();
  const int h0 = Regiao.Height();
  int w = pw;
  int h = ph;
  if (Stretch || (Proporcional && (pw > w0 || ph > h0))) {
    if (Proporcional && pw > 0 && ph > 0) {
      const double razao = double(pw) / double(ph);
      if (pw > ph) {
        w = w0;
        h = int(std::trunc(w0 / razao));
        if (h > h0) {
          h = h0;
          w = int(std::trunc(h0 * razao));
        }
      } else {
        h = h0;
        w = int(std::trunc(h0 * razao));
        if (w > w0) {
          w = w0;
          h = int(std::trunc(w0 / razao));
        }
      }
    } else {
      w = w0;
      h = h0;
    }
  }
  Destino = TRect(0, 0, w, h);
  if (Center) OffsetRect(Destino, (w0 - w) / 2, (h0 - h) / 2);
  OffsetRect(Destino, Regiao.Left, Regiao.Top);
}

void TInnerUrlPicture::DesenharEm(TCanvas* Destino, const TRect& Regiao, bool Stretch, bool Center,
                                  bool Proporcional, bool BoaQualidade) {
  if (DesenharPicture(Destino, Regiao, Stretch, Center, Proporcional, BoaQualidade)) return;
  if (DesenharProgresso(Destino, Regiao)) return;
  DesenharStatus(Destino, Regiao);
}

// A prepared rendition of the region's size and flags is copied unscaled, centred in the
// region; otherwise the picture is scaled into its place.
bool TInnerUrlPicture::DesenharPicture(TCanvas* Destino, const TRect& Regiao, bool Stretch, bool Center,
                                       bool Proporcional, bool BoaQualidade) {
  if (!FPictureLoaded || !FPicture->Graphic()) return false;
  const int w = Regiao.Width();
  const int h = Regiao.Height();
  const double escala = Destino->DevicePixelRatio();
  const TInnerDesejadoPicture* desejado = LocalizarDesejado(w, h, Center, Stretch, Proporcional, escala);
  if (escala != 1 && desejado && desejado->FPictureCarregado && TemPicture(desejado->FPicture.get())) {
    DesenharDesejadoFino(Destino, Regiao, *desejado);
    return true;
  }
  if (desejado && desejado->FPictureCarregado && TemPicture(desejado->FPicture.get())) {
    TGraphic* copia = desejado->FPicture->Graphic();
    const int x = Regiao.Left + w / 2 - copia->Width() / 2;
    const int y = Regiao.Top + h / 2 - copia->Height() / 2;
    if (auto* bitmap = dynamic_cast<TBitmap*>(copia))
      BitBlt(Destino, x, y, bitmap->Width(), bitmap->Height(), bitmap->Canvas(), 0, 0, SRCCOPY);
    else
      Destino->Draw(x, y, copia);
    return true;
  }
  TRect destino;
  CalcularRegiao(Regiao, Stretch, Center, Proporcional, destino);
  auto* bitmap = dynamic_cast<TBitmap*>(FPicture->Graphic());
  if (BoaQualidade && bitmap)
    DesenharAltaQualidade(Destino, destino, bitmap);
  else
    Destino->StretchDraw(destino, FPicture->Graphic());
  return true;
}

// A rendition of the device's pixels, centred in the region as the device's pixels allow.
void TInnerUrlPicture::DesenharDesejadoFino(TCanvas* Destino, const TRect& Regiao,
                                            const TInnerDesejadoPicture& Desejado) {
  auto* bitmap = static_cast<TBitmap*>(Desejado.FPicture->Graphic());
  const double escala = Desejado.FEscala;
  const int x = int(std::floor((Regiao.Left * 2 + Regiao.Width()) * escala / 2)) - bitmap->Width() / 2;
  const int y = int(std::floor((Regiao.Top * 2 + Regiao.Height()) * escala / 2)) - bitmap->Height() / 2;
  Destino->DrawDevicePixels(x, y, bitmap->Pixels());
}

// The outline is 75 % of the region's width and 20 pixels high, centred; the fill grows from
// its left side. A server that sends more than it announced makes the fill run past the
// outline, but never past the region's right edge.
bool TInnerUrlPicture::DesenharProgresso(TCanvas* Destino, const TRect& Regiao) {
  if (!FDownloading || FProgresso < 0) return false;
  const int w = Regiao.Width();
  const int h = Regiao.Height();
  const int largura = Arredondar(w * 0.75);
  const int x0 = Regiao.Left + w / 2 - largura / 2;
  const int y0 = Regiao.Top + h / 2 - 10;
  TCanvas& c = *Destino;
  c.Pen()->SetWidth(1);
  c.Pen()->SetStyle(TPenStyle::psSolid);
  c.Pen()->SetColor(ColorScheme().CorTexto());
  c.Brush()->SetStyle(TBrushStyle::bsClear);
  c.Rectangle(x0, y0, x0 + largura, y0 + 20);

  TRect barra(x0, y0, x0 + largura, y0 + 20);
  InflateRect(barra, -1, -1);
  const double maximo = std::max(0.0, double(Regiao.Right) - barra.Left + 1);
  const int preenchida = Arredondar(std::clamp(largura * FProgresso / 100.0, 0.0, maximo));
  barra.Right = std::max(barra.Left, barra.Left + preenchida - 1);
  c.Brush()->SetStyle(TBrushStyle::bsSolid);
  c.Brush()->SetColor(ColorScheme().CorProgresso());
  c.Pen()->SetStyle(TPenStyle::psClear);
  c.FillRect(barra);
  return true;
}

bool TInnerUrlPicture::DesenharStatus(TCanvas* Destino, const TRect& Regiao) {
  if (FTextoStatus.IsEmpty()) return false;
  const String texto = u'(' + FTextoStatus + u')';
  const int w = Regiao.Width();
  const int h = Regiao.Height();
  TCanvas& c = *Destino;
  c.Brush()->SetStyle(TBrushStyle::bsSolid);
  c.Brush()->SetColor(ColorScheme().CorFundoStatus());
  c.Pen()->SetStyle(TPenStyle::psClear);
  c.Rectangle(Regiao);
  SetTextColor(Destino, ColorScheme().CorTexto());

  TRect medida(0, 0, w, 0);
  DrawTextW(Destino, texto, medida, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  const int alturaTexto = medida.Height();
  const int topo = Regiao.Top + h / 2 - alturaTexto / 2;
  TRect linhas(Regiao.Left, topo, Regiao.Right, topo + alturaTexto);
  DrawTextW(Destino, texto, linhas, DT_WORDBREAK | DT_CENTER);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TURLPicture

TURLPicture::TURLPicture() = default;

TURLPicture::~TURLPicture() {
  FOnChange = TNotifyEvent();
  FOnPictureLoadedChange = TNotifyEvent();
  SetInner(nullptr);
}

TPicture* TURLPicture::GetPicture() const {
  return FInner ? FInner->Picture() : nullptr;
}

// Only the first inner picture of the URL is considered. Without a limit of its own, this
// object shares only a picture without a limit; with one, only a picture whose limit is set and
// not above it.
void TURLPicture::SetURL(const String& Value) {
  if (Value == FURL) return;
  const String anterior = std::exchange(FURL, Value);
  if (FURL.IsEmpty()) return SetInner(nullptr);
  TInnerUrlPicture* inner = LocalizarInnerPicture(FURL);
  if (inner && (FMaxBytes == 0 ? inner->MaxBytes() != 0 : inner->MaxBytes() == 0 || inner->MaxBytes() > FMaxBytes))
    inner = nullptr;
  if (!inner) {
    inner = Construct<TInnerUrlPicture>();
    try {
      inner->SetURL(FURL);
    } catch (...) {
      inner->Free();
      FURL = anterior;
      throw;
    }
    inner->SetMaxBytes(FMaxBytes);
  }
  SetInner(inner);
}

void TURLPicture::AnunciarEm(TInnerUrlPicture* Inner) {
  Inner->AddTamanhoDesejado(FTamanhoDesejado.X, FTamanhoDesejado.Y, FCenterDesejado, FStretchDesejado,
                            FProportionalDesejado, FEscalaDesejada);
}

void TURLPicture::RetirarDe(TInnerUrlPicture* Inner) {
  Inner->RemoveTamanhoDesejado(FTamanhoDesejado.X, FTamanhoDesejado.Y, FCenterDesejado, FStretchDesejado,
                               FProportionalDesejado, FEscalaDesejada);
}

void TURLPicture::SetEscalaDesenho(double Escala) {
  if (Escala == FEscalaDesejada || Escala <= 0) return;
  if (TamanhoAnunciado() && FInner) RetirarDe(FInner);
  FEscalaDesejada = Escala;
  if (TamanhoAnunciado() && FInner) AnunciarEm(FInner);
}

void TURLPicture::SetInner(TInnerUrlPicture* Inner) {
  if (Inner == FInner) return;
  if (TInnerUrlPicture* antigo = std::exchange(FInner, nullptr)) {
    if (TamanhoAnunciado()) RetirarDe(antigo);
    antigo->RemoveOnChange(TNotifyEvent(this, &TURLPicture::InnerChange));
    antigo->RemoverReferencia();
  }
  FInner = Inner;
  if (FInner) {
    FInner->AdicionarReferencia();
    if (TamanhoAnunciado()) AnunciarEm(FInner);
    FInner->AddOnChange(TNotifyEvent(this, &TURLPicture::InnerChange));
  }
  InnerChange(this);
}

// The control's handler may free this object.
void TURLPicture::InnerChange(TObject*) {
  const std::weak_ptr<int> vivo = FVida;
  FOnChange(this);
  if (vivo.expired()) return;
  const TGraphic* atual = FInner ? FInner->Picture()->Graphic() : nullptr;
  if (atual == FLastGraphicRef) return;
  FLastGraphicRef = atual;
  FOnPictureLoadedChange(this);
}

void TURLPicture::OtimizarDesenhoPara(int Largura, int Altura, bool Center, bool Stretch, bool Proporcional) {
  if (Largura == FTamanhoDesejado.X && Altura == FTamanhoDesejado.Y && Center == FCenterDesejado &&
      Stretch == FStretchDesejado && Proporcional == FProportionalDesejado)
    return;
  if (Largura < 0 || Altura < 0 || (Largura > 0) != (Altura > 0)) throw Exception(u"Dimensões inválidas");
  if (TamanhoAnunciado() && FInner) RetirarDe(FInner);
  FTamanhoDesejado = TPoint{Largura, Altura};
  FCenterDesejado = Center;
  FStretchDesejado = Stretch;
  FProportionalDesejado = Proporcional;
  if (TamanhoAnunciado() && FInner) AnunciarEm(FInner);
}

void TURLPicture::DesenharEm(TCanvas* Destino, const TRect& Regiao, bool Stretch, bool Center, bool Proporcional,
                             bool BoaQualidade) {
  if (!FInner) return;
  if (FTamanhoDesejado.X > 0 && FTamanhoDesejado.Y > 0)
    return FInner->DesenharEm(Destino, Bounds(Regiao.Left, Regiao.Top, FTamanhoDesejado.X, FTamanhoDesejado.Y),
                              FStretchDesejado, FCenterDesejado, FProportionalDesejado, BoaQualidade);
  FInner->DesenharEm(Destino, Regiao, Stretch, Center, Proporcional, BoaQualidade);
}

// ---------------------------------------------------------------------------------------------
// Registry

const std::vector<TInnerUrlPicture*>* InnerPictures() {
  return ListaInnerPictures;
}

TInnerUrlPicture* LocalizarInnerPicture(const String& URL) {
  if (!ListaInnerPictures) return nullptr;
  for (TInnerUrlPicture* inner : *ListaInnerPictures)
    if (inner->URL() == URL) return inner;
  return nullptr;
}
