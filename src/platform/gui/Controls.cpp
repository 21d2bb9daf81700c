#include "platform/gui/Controls.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr TIdentValue<TCursor> Cursores[] = {
    {u"crDefault", crDefault}, {u"crArrow", crArrow}, {u"crIBeam", crIBeam}, {u"crHandPoint", crHandPoint}};
constexpr TIdentValue<TFontCharset> ConjuntosDeCaracteres[] = {{u"ANSI_CHARSET", ANSI_CHARSET},
                                                               {u"DEFAULT_CHARSET", DEFAULT_CHARSET}};
constexpr TIdentValue<TFontStyles> EstilosDeFonte[] = {
    {u"fsBold", fsBold}, {u"fsItalic", fsItalic}, {u"fsUnderline", fsUnderline}, {u"fsStrikeOut", fsStrikeOut}};
constexpr TIdentValue<TColor> Cores[] = {
    {u"clBlack", clBlack},       {u"clMaroon", clMaroon},       {u"clGreen", clGreen},
    {u"clOlive", clOlive},       {u"clNavy", clNavy},           {u"clPurple", clPurple},
    {u"clTeal", clTeal},         {u"clGray", clGray},           {u"clSilver", clSilver},
    {u"clRed", clRed},           {u"clLime", clLime},           {u"clYellow", clYellow},
    {u"clBlue", clBlue},         {u"clFuchsia", clFuchsia},     {u"clAqua", clAqua},
    {u"clWhite", clWhite},       {u"clWindow", clWindow},       {u"clWindowText", clWindowText},
    {u"clBtnFace", clBtnFace},   {u"clBtnText", clBtnText},     {u"clInfoBk", clInfoBk},
    {u"clInfoText", clInfoText}, {u"clHighlight", clHighlight}, {u"clHighlightText", clHighlightText},
};

Qt::CursorShape FormaDe(TCursor Cursor) {
  switch (Cursor) {
    case crIBeam: return Qt::IBeamCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

// The character height whose line spacing comes closest to a cell height.
int AlturaDoCaractere(QFont Fonte, int Celula) {
  Fonte.setPixelSize(Celula);
  const int altura = QFontMetrics(Fonte).height();
  return altura > 0 ? std::max(1, int(std::lround(double(Celula) * Celula / altura))) : Celula;
}

}  // namespace

TColor DescribedColor(const TPropertyValue& Value) {
  if (Value.Kind == TValueKind::vaIdent) return IdentToValue(Value, Cores);
  const std::int64_t cor = Value.AsInt64();
  if (cor < 0 || cor > 0xFFFFFFFF) throw EReadError(String(u"cor fora do intervalo: %1").Arg(cor));
  return TColor(cor);
}

// A control shows its own pointer, the arrow unless it says otherwise, not its parent's: over a
// page of a hand-pointer page control, a picture still shows the arrow.
TControl::TControl(TComponent* AOwner, TControl* AParent) : QWidget(ParentFor(AParent)), TComponent(AOwner) {
  setCursor(FormaDe(crArrow));
}

TControl::~TControl() {
  // Owned components may be widgets of ours: free them while this is still a whole control.
  Destroying();
  DestroyComponents();
}

void TControl::SetName(const String& nome) {
  TComponent::SetName(nome);
  setObjectName(nome);
}

TControl* TControl::Parent() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* controle = dynamic_cast<TControl*>(w)) return controle;
  return nullptr;
}

void TControl::SetParent(TControl* AParent) {
  const bool visivel = !isHidden();
  setParent(ParentFor(AParent));
  if (visivel) show();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  setGeometry(ALeft, ATop, AWidth, AHeight);
  UpdateInnerBounds();
}

void TControl::SetCursor(TCursor Value) {
  FCursor = Value;
  setCursor(FormaDe(Value == crDefault ? DefaultCursor() : Value));
}

void TControl::SetFontName(const String& Value) {
  QFont fonte = font();
  fonte.setFamilies({QString(Value)});
  setFont(fonte);
}

void TControl::SetFontStyle(TFontStyles Value) {
  QFont fonte = font();
  fonte.setBold(Value & fsBold);
  fonte.setItalic(Value & fsItalic);
  fonte.setUnderline(Value & fsUnderline);
  fonte.setStrikeOut(Value & fsStrikeOut);
  setFont(fonte);
}

void TControl::SetFontHeight(int Value) {
  if (Value == 0) throw EInvalidOperation(QStringLiteral("A altura da fonte não pode ser zero"));
  QFont fonte = font();
  fonte.setPixelSize(Value < 0 ? -Value : AlturaDoCaractere(fonte, Value));
  setFont(fonte);
}

// A plain control's text, and the text its children inherit, use both roles.
void TControl::SetFontColor(TColor Value) {
  SetRolesColor({QPalette::WindowText, QPalette::Text}, Value);
}

void TControl::SetRolesColor(std::initializer_list<QPalette::ColorRole> Roles, TColor Value) {
  QPalette paleta = palette();
  for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
    for (const QPalette::ColorRole papel : Roles) paleta.setColor(grupo, papel, ColorToQColor(Value));
  setPalette(paleta);
}

void TControl::SetTabOrder(int Value) {
  FTabOrder = Value < 0 ? -1 : Value;
  if (!ReferencesPending()) ArrangeTabOrder(parentWidget());
}

void TControl::ArrangeTabOrder(QWidget* Container) {
  if (!Container) return;
  std::vector<TControl*> paradas;
  for (QObject* filho : Container->children()) {
    auto* controle = dynamic_cast<TControl*>(filho);
    if (controle && controle->FTabOrder >= 0) paradas.push_back(controle);
  }
  std::stable_sort(paradas.begin(), paradas.end(),
                   [](const TControl* a, const TControl* b) { return a->FTabOrder < b->FTabOrder; });
  for (std::size_t i = 1; i < paradas.size(); ++i) setTabOrder(paradas[i - 1], paradas[i]);
}

void TControl::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"Left") return SetBounds(Value.AsInteger(), Top(), Width(), Height());
  if (Name == u"Top") return SetBounds(Left(), Value.AsInteger(), Width(), Height());
  if (Name == u"Width") return SetBounds(Left(), Top(), Value.AsInteger(), Height());
  if (Name == u"Height") return SetBounds(Left(), Top(), Width(), Value.AsInteger());
  if (Name == u"Visible") return SetVisible(Value.AsBoolean());
  if (Name == u"Enabled") return SetEnabled(Value.AsBoolean());
  if (Name == u"Cursor") return SetCursor(IdentToValue(Value, Cursores));
  if (Name == u"Font.Name") return SetFontName(Value.AsString());
  if (Name == u"Font.Height") return SetFontHeight(Value.AsInteger());
  if (Name == u"Font.Color") return SetFontColor(DescribedColor(Value));
  if (Name == u"Font.Charset") return SetFontCharset(IdentToValue(Value, ConjuntosDeCaracteres));
  if (Name == u"Font.Style") {
    TFontStyles estilo = 0;
    for (const String& membro : Value.AsSet()) estilo |= IdentToValue(membro, EstilosDeFonte);
    return SetFontStyle(estilo);
  }
  if (Name == u"PopupMenu") {
    FPopupMenuName.SetName(Value.AsIdent());
    if (!ReferencesPending()) ResolvePopupMenu();
    return;
  }
  if (Name == u"TabOrder") return SetTabOrder(Value.AsInteger());
  TComponent::SetProperty(Name, Value);
}

void TControl::SetParentComponent(TComponent* Value) {
  auto* pai = dynamic_cast<TControl*>(Value);
  if (!pai) throw EInvalidOperation(QStringLiteral("o pai de um controle tem de ser um controle"));
  SetParent(pai);
}

// Qt's event loop may not be crossed by an error.
void TControl::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  UpdateInnerBounds();
  try {
    Resize();
  } catch (const std::exception& erro) {
    HandleException(erro);
  }
}

String TControl::Hint() const {
  return toolTip();
}

void TControl::SetHint(const String& Value) {
  setToolTip(Value);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == FPopupMenu) return;
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = menu;
  if (FPopupMenu) FreeNotification(FPopupMenu);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::Loaded() {
  TComponent::Loaded();
  ResolvePopupMenu();
  ArrangeTabOrder(ChildParent());
  UpdateInnerBounds();
}

bool TControl::ReferencesPending() const {
  return !Owner() || IsLoading() || Owner()->IsLoading();
}

void TControl::ReferenceNotFound(const String& Name, const char* Property) const {
  throw EInvalidOperation(
      String(u"%1.%2: o componente '%3' não existe").Arg(this->Name(), String::FromLatin1(Property), Name));
}

void TControl::ResolvePopupMenu() {
  if (TPopupMenu* menu = FPopupMenuName.Take(*this)) SetPopupMenu(menu);
}

void TControl::contextMenuEvent(QContextMenuEvent* evento) {
  if (!FPopupMenu) {
    QWidget::contextMenuEvent(evento);
    return;
  }
  evento->accept();
  FPopupMenu->SetPopupComponent(this);
  try {
    FPopupMenu->Popup(evento->globalPos().x(), evento->globalPos().y());
  } catch (const std::exception& erro) {
    HandleException(erro);  // from the menu's OnPopup
  }
}

QWidget* TControl::ParentFor(TControl* AParent) {
  return AParent ? AParent->ChildParent() : nullptr;
}
