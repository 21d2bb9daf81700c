/*
 * Ties controls to a dataset field: one or several balls that show and edit a value, and a URL
 * image that only reads it. TKDBLigacaoCampo owns the data link and routes its two events to the
 * control. DataChange brings the field's state in; a click on a ball goes the other way, through
 * Edit, the cached value, Modified and UpdateRecord, until UpdateData writes the cache to the
 * field. The cache must therefore be set before UpdateRecord. Layout properties are offered to the
 * binding first, then to the control's own settings, then to the base class.
 */
#include "controls/KELDDBControls.h"

#include "platform/db/Fields.h"

#include <utility>

namespace {

// The style names a layout can give a pen; another style needs a row here before LerCaneta can set
// it.
constexpr TIdentValue<TPenStyle> EstilosDeCaneta[] = {{u"psSolid", TPenStyle::psSolid},
                                                      {u"psClear", TPenStyle::psClear}};
constexpr TIdentValue<TBrushStyle> EstilosDePincel[] = {{u"bsSolid", TBrushStyle::bsSolid},
                                                        {u"bsClear", TBrushStyle::bsClear}};

// One setting of a pen ("Color", "Width", "Style"); false for another name.
bool LerCaneta(TPen& Caneta, const String& Nome, const TPropertyValue& Valor) {
  if (Nome == u"Color")
    Caneta.SetColor(DescribedColor(Valor));
  else if (Nome == u"Width")
    Caneta.SetWidth(Valor.AsInteger());
  else if (Nome == u"Style")
    Caneta.SetStyle(IdentToValue(Valor, EstilosDeCaneta));
  else
    return false;
  return true;
}

// As LerCaneta, but a brush has no "Width", so that name returns false and the caller passes the
// property on.
bool LerPincel(TBrush& Pincel, const String& Nome, const TPropertyValue& Valor) {
  if (Nome == u"Color")
    Pincel.SetColor(DescribedColor(Valor));
  else if (Nome == u"Style")
    Pincel.SetStyle(IdentToValue(Valor, EstilosDePincel));
  else
    return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKDBLigacaoCampo

TKDBLigacaoCampo::TKDBLigacaoCampo(TControl* Controle, const TNotifyEvent& DataChange, const TNotifyEvent& UpdateData)
    : FControle(Controle), FDataLink(std::make_unique<TFieldDataLink>()) {
  FDataLink->SetControl(Controle);
  FDataLink->OnDataChange = DataChange;
  FDataLink->OnUpdateData = UpdateData;
}

TKDBLigacaoCampo::~TKDBLigacaoCampo() {
  // The handlers are cleared before the link is destroyed, so its teardown cannot call into a
  // control that is itself being destroyed.
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
  FDataLink.reset();
}

void TKDBLigacaoCampo::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // The source may belong to another owner; this makes it tell the control when it is destroyed,
  // so that Notification can unbind it.
  if (Value) Value->FreeNotification(FControle);
}

// True only when the component going away is the source bound now. The link is tested first
// because the destructor empties it.
bool TKDBLigacaoCampo::FonteRemovida(TComponent* AComponent, TOperation Operation) const {
  return Operation == TOperation::opRemove && FDataLink && AComponent == DataSource();
}

// Only the name is kept here; the link is left as it is.
void TKDBLigacaoCampo::SetDataSourceName(const String& Name) {
  FDataSourceNomeado.SetName(Name);
}

// ---------------------------------------------------------------------------------------------
// TKDBBolinhaBase

TKDBBolinhaBase::TKDBBolinhaBase(TComponent* AOwner, TControl* AParent)
    : TGraphicControl(AOwner, AParent),
      FCampo(this, TNotifyEvent(this, &TKDBBolinhaBase::DataChange), TNotifyEvent(this, &TKDBBolinhaBase::UpdateData)),
      FPenVerdadeiro(std::make_unique<TPen>()),
      FPenFalso(std::make_unique<TPen>()),
      FBrushVerdadeiro(std::make_unique<TBrush>()),
      FBrushFalso(std::make_unique<TBrush>()),
      FBrushFundo(std::make_unique<TBrush>()) {
  // One handler serves all five objects, so a change to any pen or brush repaints the control
  // without the setters having to ask.
  const TNotifyEvent mudou(this, &TKDBBolinhaBase::StyleChanged);
  for (TGraphicsObject* objeto : std::initializer_list<TGraphicsObject*>{
           FPenVerdadeiro.get(), FPenFalso.get(), FBrushVerdadeiro.get(), FBrushFalso.get(), FBrushFundo.get()})
    objeto->SetOnChange(mudou);
  // By default true is a black ball, false an outline through which the background shows, and no
  // background is painted.
  FBrushVerdadeiro->SetColor(clBlack);
  FBrushFalso->SetStyle(TBrushStyle::bsClear);
  FBrushFundo->SetStyle(TBrushStyle::bsClear);
  SetBounds(Left(), Top(), 32, 32);
}

TKDBBolinhaBase::~TKDBBolinhaBase() = default;

void TKDBBolinhaBase::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (FCampo.FonteRemovida(AComponent, Operation)) SetDataSource(nullptr);
}

void TKDBBolinhaBase::StyleChanged(TObject*) {
  Invalidate();
}

// Must run before UsarEstado: it leaves the background brush and a clear pen on the canvas, and
// UsarEstado replaces both.
void TKDBBolinhaBase::PintarFundo() {
  if (FBrushFundo->Style() == TBrushStyle::bsClear) return;
  Canvas()->SetBrush(*FBrushFundo);
  Canvas()->Pen()->SetStyle(TPenStyle::psClear);
  Canvas()->Rectangle(0, 0, Width(), Height());
}

void TKDBBolinhaBase::UsarEstado(bool Verdadeiro) {
  Canvas()->SetBrush(Verdadeiro ? *FBrushVerdadeiro : *FBrushFalso);
  Canvas()->SetPen(Verdadeiro ? *FPenVerdadeiro : *FPenFalso);
}

TPen* TKDBBolinhaBase::PenChamada(const String& Nome) const {
  if (Nome == u"PenVerdadeiro") return FPenVerdadeiro.get();
  if (Nome == u"PenFalso") return FPenFalso.get();
  return nullptr;
}

TBrush* TKDBBolinhaBase::BrushChamado(const String& Nome) const {
  if (Nome == u"BrushVerdadeiro") return FBrushVerdadeiro.get();
  if (Nome == u"BrushFalso") return FBrushFalso.get();
  if (Nome == u"BrushFundo") return FBrushFundo.get();
  return nullptr;
}

void TKDBBolinhaBase::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (LerLigacao(*this, FCampo, Name, Value)) return;
  // "PenFalso.Width" has its dot at index 8 and splits into "PenFalso" and "Width". A name without
  // a dot, or starting with one, skips this block; an unknown object or setting falls through to
  // the base class with its full name.
  const NativeInt ponto = Name.IndexOf(u'.');
  if (ponto > 0) {
    const String objeto = Name.Left(ponto);
    const String ajuste = Name.Mid(ponto + 1);
    if (TPen* caneta = PenChamada(objeto); caneta && LerCaneta(*caneta, ajuste, Value)) return;
    if (TBrush* pincel = BrushChamado(objeto); pincel && LerPincel(*pincel, ajuste, Value)) return;
  }
  TGraphicControl::SetProperty(Name, Value);
}

void TKDBBolinhaBase::Loaded() {
  TGraphicControl::Loaded();
  FCampo.Loaded(*this);
}

// ---------------------------------------------------------------------------------------------
// TKDBBolinhaBooleana

TKDBBolinhaBooleana::TKDBBolinhaBooleana(TComponent* AOwner, TControl* AParent) : TKDBBolinhaBase(AOwner, AParent) {
  SetBounds(Left(), Top(), 32, 32);
}

TKDBBolinhaBooleana::~TKDBBolinhaBooleana() = default;

// Reads the field afresh on each call and overwrites the cache with it; without a field the answer
// is false.
bool TKDBBolinhaBooleana::GetIsVerdadeiro() {
  FIsVerdadeiro = Field() ? Field()->AsBoolean() : false;
  return FIsVerdadeiro;
}

void TKDBBolinhaBooleana::SetIsVerdadeiro(bool Value) {
  if (Value == FIsVerdadeiro) return;
  // The cache is set first because UpdateRecord has UpdateData write it to the field. Calling
  // GetIsVerdadeiro in between would put the old field value back.
  FIsVerdadeiro = Value;
  DataLink()->Modified();
  DataLink()->UpdateRecord();
  Invalidate();
}

void TKDBBolinhaBooleana::Paint() {
  PintarFundo();
  UsarEstado(GetIsVerdadeiro());
  Canvas()->Ellipse(ClientRect());
}

void TKDBBolinhaBooleana::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKDBBolinhaBase::MouseDown(Button, Shift, X, Y);
  // Edit comes first, so a refused edit changes nothing. GetIsVerdadeiro then refreshes the cache,
  // so the negated value differs from it and SetIsVerdadeiro does not return early.
  if (Button == TMouseButton::mbLeft && DataLink()->Edit()) SetIsVerdadeiro(!GetIsVerdadeiro());
}

void TKDBBolinhaBooleana::DataChange(TObject* Sender) {
  TKDBBolinhaBase::DataChange(Sender);
  Invalidate();
}

void TKDBBolinhaBooleana::UpdateData(TObject* Sender) {
  TKDBBolinhaBase::UpdateData(Sender);
  // Writes the cache, not GetIsVerdadeiro, which would only read back the field's old value.
  if (Field()) Field()->SetAsBoolean(FIsVerdadeiro);
}

// ---------------------------------------------------------------------------------------------
// TKDBBolinhaNumerica

TKDBBolinhaNumerica::TKDBBolinhaNumerica(TComponent* AOwner, TControl* AParent) : TKDBBolinhaBase(AOwner, AParent) {
  SetBounds(Left(), Top(), 90, 32);
}

void TKDBBolinhaNumerica::SetNumeroMaximo(int Value) {
  if (Value == FNumeroMaximo) return;
  // At least 1 keeps the division in GetTamanhoBolinha valid. A refused value throws before
  // anything is stored, so the old maximum stays.
  if (Value < 1) throw Exception(String(u"É preciso pelo menos 1 bolinha"));
  if (Value > 255) throw Exception(String(u"Número máximo de bolinhas: 255"));
  FNumeroMaximo = Value;
  Invalidate();
}

void TKDBBolinhaNumerica::SetEspacamento(int Value) {
  if (Value == FEspacamento) return;
  if (Value < 0) throw Exception(String(u"O valor deve ser maior ou igual a zero"));
  FEspacamento = Value;
  Invalidate();
}

void TKDBBolinhaNumerica::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"NumeroMaximo") return SetNumeroMaximo(Value.AsInteger());
  if (Name == u"Espacamento") return SetEspacamento(Value.AsInteger());
  TKDBBolinhaBase::SetProperty(Name, Value);
}

// Each ball gets an equal share of the width less the spacing, limited by the height. With width
// 90, 5 balls and spacing 2, 90 / 5 - 2 gives 16; a height of 10 would reduce it to 10. The result
// can be zero or negative in a narrow control, so callers must check it.
void TKDBBolinhaNumerica::GetTamanhoBolinha(int& Largura, int& Altura) const {
  int d = Width() / FNumeroMaximo - FEspacamento;
  if (Height() < d) d = Height();
  Largura = d;
  Altura = d;
}

void TKDBBolinhaNumerica::Paint() {
  PintarFundo();
  int d = 0;
  int altura = 0;
  GetTamanhoBolinha(d, altura);
  if (d <= 0) return;
  const int y = Height() / 2 - d / 2;
  bool cheia = FValorAtual >= 1;
  UsarEstado(cheia);
  for (int i = 0; i < FNumeroMaximo; ++i) {
    // Half the spacing goes before the first ball: with d 16 and spacing 2, the balls start at 1,
    // 19, 37, 55 and 73.
    const int x = i * (d + FEspacamento) + FEspacamento / 2;
    // The canvas switches state once, at the first empty ball: a value of 3 fills indexes 0 to 2.
    // A value at or above the maximum never switches, and one below 1 starts empty.
    if (cheia && i == FValorAtual) {
      cheia = false;
      UsarEstado(false);
    }
    Canvas()->Ellipse(x, y, x + d, y + d);
  }
}

int TKDBBolinhaNumerica::ValorDoClique(int X) const {
  int d = 0;
  int altura = 0;
  GetTamanhoBolinha(d, altura);
  const int passo = d + FEspacamento;
  // Avoids dividing by zero: width 3 with 5 balls and spacing 2 gives d -2 and a step of 0.
  // Returning the current value makes MouseDown ignore the click.
  if (passo <= 0) return FValorAtual;
  // With a step of 18, X 40 gives 40 / 18 + 1 = 3. Clicking the first ball while the value is 1
  // gives 0, which is how a click clears the value. The limit matters when the height restricts
  // the balls, since a click in the free space to their right would otherwise count past the last
  // one.
  int n = X / passo + 1;
  if (n == 1 && FValorAtual == 1) n = 0;
  return std::min(n, FNumeroMaximo);
}

void TKDBBolinhaNumerica::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKDBBolinhaBase::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  const int n = ValorDoClique(X);
  // Comparing before Edit keeps a click that changes nothing from putting the dataset into edit
  // mode.
  if (n == FValorAtual || !DataLink()->Edit()) return;
  FValorAtual = n;
  DataLink()->Modified();
  DataLink()->UpdateRecord();
  Invalidate();
}

void TKDBBolinhaNumerica::DataChange(TObject* Sender) {
  TKDBBolinhaBase::DataChange(Sender);
  if (!Field()) return;
  // A null field shows as 0, with no ball filled. The value is not limited to the maximum here;
  // Paint copes with larger ones.
  FValorAtual = Field()->IsNull() ? 0 : Field()->AsInteger();
  Invalidate();
}

void TKDBBolinhaNumerica::UpdateData(TObject* Sender) {
  TKDBBolinhaBase::UpdateData(Sender);
  // Clearing by a click stores 0, not null.
  if (Field()) Field()->SetAsInteger(FValorAtual);
}

// ---------------------------------------------------------------------------------------------
// TKDBUrlImage

TKDBUrlImage::TKDBUrlImage(TComponent* AOwner, TControl* AParent)
    : TKCustomURLImage(AOwner, AParent),
      FCampo(this, TNotifyEvent(this, &TKDBUrlImage::DataChange), TNotifyEvent(this, &TKDBUrlImage::UpdateData)) {}

TKDBUrlImage::TKDBUrlImage(TControl* AParent) : TKDBUrlImage(nullptr, AParent) {}

// The binding (a member) goes before the picture, without telling this control that it lost
// its field.
TKDBUrlImage::~TKDBUrlImage() = default;

void TKDBUrlImage::Loaded() {
  // The base makes its size request first, so with requests on the picture knows size and flags
  // before the binding gets its turn.
  TKCustomURLImage::Loaded();
  FCampo.Loaded(*this);
}

void TKDBUrlImage::Notification(TComponent* AComponent, TOperation Operation) {
  TKCustomURLImage::Notification(AComponent, Operation);
  if (FCampo.FonteRemovida(AComponent, Operation)) SetDataSource(nullptr);
}

void TKDBUrlImage::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (!LerLigacao(*this, FCampo, Name, Value)) TKCustomURLImage::SetProperty(Name, Value);
}

void TKDBUrlImage::CarregarURLDoCampo() {
  const TField* campo = FCampo.Field();
  // A missing or null field still sets an empty URL, so the previous record's address is not kept.
  DefinirURL(campo && !campo->IsNull() ? campo->AsString() : String());
}

void TKDBUrlImage::DataChange(TObject*) {
  CarregarURLDoCampo();
}

// The control never writes its field.
void TKDBUrlImage::UpdateData(TObject*) {}
