#include "controls/KELDDBControls.h"

#include "platform/db/Fields.h"

#include <utility>

namespace {

QPen ParaQPen(const TPen& Caneta) {
  if (Caneta.Style() == TPenStyle::psClear) return QPen(Qt::NoPen);
  return QPen(QBrush(ColorToQColor(Caneta.Color())), Caneta.Width());
}

void DeQPen(const QPen& Valor, TPen& Caneta) {
  TPen copia;
  copia.SetColor(QColorToColor(Valor.color()));
  copia.SetWidth(Valor.width());
  copia.SetStyle(Valor.style() == Qt::NoPen ? TPenStyle::psClear : TPenStyle::psSolid);
  Caneta.Assign(copia);
}

QBrush ParaQBrush(const TBrush& Pincel) {
  return QBrush(ColorToQColor(Pincel.Color()),
                Pincel.Style() == TBrushStyle::bsClear ? Qt::NoBrush : Qt::SolidPattern);
}

void DeQBrush(const QBrush& Valor, TBrush& Pincel) {
  TBrush copia;
  copia.SetColor(QColorToColor(Valor.color()));
  copia.SetStyle(Valor.style() == Qt::NoBrush ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
  Pincel.Assign(copia);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKDBLigacaoCampo

TKDBLigacaoCampo::TKDBLigacaoCampo(TComponent* Controle, const TNotifyEvent& DataChange, const TNotifyEvent& UpdateData)
    : FControle(Controle), FDataLink(std::make_unique<TFieldDataLink>()) {
  FDataLink->SetControl(Controle);
  FDataLink->OnDataChange = DataChange;
  FDataLink->OnUpdateData = UpdateData;
}

TKDBLigacaoCampo::~TKDBLigacaoCampo() {
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
  FDataLink.reset();
}

void TKDBLigacaoCampo::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(FControle);
}

bool TKDBLigacaoCampo::FonteRemovida(TComponent* AComponent, TOperation Operation) const {
  return Operation == TOperation::opRemove && FDataLink && AComponent == DataSource();
}

// ---------------------------------------------------------------------------------------------
// TKDBBolinhaBase

TKDBBolinhaBase::TKDBBolinhaBase(TComponent* AOwner, QWidget* AParent)
    : TGraphicControl(AOwner, AParent),
      FCampo(this, TNotifyEvent(this, &TKDBBolinhaBase::DataChange), TNotifyEvent(this, &TKDBBolinhaBase::UpdateData)),
      FPenVerdadeiro(std::make_unique<TPen>()),
      FPenFalso(std::make_unique<TPen>()),
      FBrushVerdadeiro(std::make_unique<TBrush>()),
      FBrushFalso(std::make_unique<TBrush>()),
      FBrushFundo(std::make_unique<TBrush>()) {
  const TNotifyEvent mudou(this, &TKDBBolinhaBase::StyleChanged);
  for (TGraphicsObject* objeto : std::initializer_list<TGraphicsObject*>{
           FPenVerdadeiro.get(), FPenFalso.get(), FBrushVerdadeiro.get(), FBrushFalso.get(), FBrushFundo.get()})
    objeto->SetOnChange(mudou);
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

QPen TKDBBolinhaBase::QPenVerdadeiro() const {
  return ParaQPen(*FPenVerdadeiro);
}

void TKDBBolinhaBase::SetQPenVerdadeiro(const QPen& Value) {
  DeQPen(Value, *FPenVerdadeiro);
}

QPen TKDBBolinhaBase::QPenFalso() const {
  return ParaQPen(*FPenFalso);
}

void TKDBBolinhaBase::SetQPenFalso(const QPen& Value) {
  DeQPen(Value, *FPenFalso);
}

QBrush TKDBBolinhaBase::QBrushVerdadeiro() const {
  return ParaQBrush(*FBrushVerdadeiro);
}

void TKDBBolinhaBase::SetQBrushVerdadeiro(const QBrush& Value) {
  DeQBrush(Value, *FBrushVerdadeiro);
}

QBrush TKDBBolinhaBase::QBrushFalso() const {
  return ParaQBrush(*FBrushFalso);
}

void TKDBBolinhaBase::SetQBrushFalso(const QBrush& Value) {
  DeQBrush(Value, *FBrushFalso);
}

QBrush TKDBBolinhaBase::QBrushFundo() const {
  return ParaQBrush(*FBrushFundo);
}

void TKDBBolinhaBase::SetQBrushFundo(const QBrush& Value) {
  DeQBrush(Value, *FBrushFundo);
}

// ---------------------------------------------------------------------------------------------
// TKDBBolinhaBooleana

TKDBBolinhaBooleana::TKDBBolinhaBooleana(TComponent* AOwner, QWidget* AParent) : TKDBBolinhaBase(AOwner, AParent) {
  SetBounds(Left(), Top(), 32, 32);
}

TKDBBolinhaBooleana::~TKDBBolinhaBooleana() = default;

bool TKDBBolinhaBooleana::GetIsVerdadeiro() {
  FIsVerdadeiro = Field() ? Field()->AsBoolean() : false;
  return FIsVerdadeiro;
}

void TKDBBolinhaBooleana::SetIsVerdadeiro(bool Value) {
  if (Value == FIsVerdadeiro) return;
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
  if (Button == TMouseButton::mbLeft && DataLink()->Edit()) SetIsVerdadeiro(!GetIsVerdadeiro());
}

void TKDBBolinhaBooleana::DataChange(TObject* Sender) {
  TKDBBolinhaBase::DataChange(Sender);
  Invalidate();
}

void TKDBBolinhaBooleana::UpdateData(TObject* Sender) {
  TKDBBolinhaBase::UpdateData(Sender);
  if (Field()) Field()->SetAsBoolean(FIsVerdadeiro);
}

// ---------------------------------------------------------------------------------------------
// TKDBBolinhaNumerica

TKDBBolinhaNumerica::TKDBBolinhaNumerica(TComponent* AOwner, QWidget* AParent) : TKDBBolinhaBase(AOwner, AParent) {
  SetBounds(Left(), Top(), 90, 32);
}

void TKDBBolinhaNumerica::SetNumeroMaximo(int Value) {
  if (Value == FNumeroMaximo) return;
  if (Value < 1) throw Exception(QStringLiteral("É preciso pelo menos 1 bolinha"));
  if (Value > 255) throw Exception(QStringLiteral("Número máximo de bolinhas: 255"));
  FNumeroMaximo = Value;
  Invalidate();
}

void TKDBBolinhaNumerica::SetEspacamento(int Value) {
  if (Value == FEspacamento) return;
  if (Value < 0) throw Exception(QStringLiteral("O valor deve ser maior ou igual a zero"));
  FEspacamento = Value;
  Invalidate();
}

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
    const int x = i * (d + FEspacamento) + FEspacamento / 2;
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
  if (passo <= 0) return FValorAtual;
  int n = X / passo + 1;
  if (n == 1 && FValorAtual == 1) n = 0;
  return std::min(n, FNumeroMaximo);
}

void TKDBBolinhaNumerica::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKDBBolinhaBase::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  const int n = ValorDoClique(X);
  if (n == FValorAtual || !DataLink()->Edit()) return;
  FValorAtual = n;
  DataLink()->Modified();
  DataLink()->UpdateRecord();
  Invalidate();
}

void TKDBBolinhaNumerica::DataChange(TObject* Sender) {
  TKDBBolinhaBase::DataChange(Sender);
  if (!Field()) return;
  FValorAtual = Field()->IsNull() ? 0 : Field()->AsInteger();
  Invalidate();
}

void TKDBBolinhaNumerica::UpdateData(TObject* Sender) {
  TKDBBolinhaBase::UpdateData(Sender);
  if (Field()) Field()->SetAsInteger(FValorAtual);
}

// ---------------------------------------------------------------------------------------------
// TKDBUrlImage

TKDBUrlImage::TKDBUrlImage(TComponent* AOwner, QWidget* AParent)
    : TKCustomURLImage(AOwner, AParent),
      FCampo(this, TNotifyEvent(this, &TKDBUrlImage::DataChange), TNotifyEvent(this, &TKDBUrlImage::UpdateData)) {}

TKDBUrlImage::TKDBUrlImage(QWidget* AParent) : TKDBUrlImage(nullptr, AParent) {}

// The binding (a member) goes before the picture, without telling this control that it lost
// its field.
TKDBUrlImage::~TKDBUrlImage() = default;

void TKDBUrlImage::Loaded() {
  TKCustomURLImage::Loaded();
  ResolverDataSource();
}

void TKDBUrlImage::Notification(TComponent* AComponent, TOperation Operation) {
  TKCustomURLImage::Notification(AComponent, Operation);
  if (FCampo.FonteRemovida(AComponent, Operation)) SetDataSource(nullptr);
}

void TKDBUrlImage::PropertyChanged(const QByteArray& Name, const QVariant& Value) {
  TKCustomURLImage::PropertyChanged(Name, Value);
  if (Name != "dataSource") return;
  FDataSourcePendente = Value.toString();
  if (!ReferencesPending()) ResolverDataSource();
}

void TKDBUrlImage::ResolverDataSource() {
  if (FDataSourcePendente.isEmpty()) return;
  const QString nome = std::exchange(FDataSourcePendente, QString());
  SetDataSource(FindReference<TDataSource>(nome, "DataSource"));
}

void TKDBUrlImage::CarregarURLDoCampo() {
  const TField* campo = FCampo.Field();
  DefinirURL(campo && !campo->IsNull() ? campo->AsString() : String());
}

void TKDBUrlImage::DataChange(TObject*) {
  CarregarURLDoCampo();
}

// The control never writes its field.
void TKDBUrlImage::UpdateData(TObject*) {}
