#include "sheet/TfrmTeste.h"

#include "controls/KELDDBControls.h"
#include "platform/db/DataLinks.h"
#include "platform/db/Fields.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"

#include "ui_TfrmTeste.h"

// The background pictures are embedded in this static library; the resource system needs to be
// told of them once, outside any namespace.
static void RegistrarFundos() {
  static const bool registrados = [] {
    Q_INIT_RESOURCE(fundos);
    return true;
  }();
  (void)registrados;
}

namespace {

const QString NomeFoto = QStringLiteral("Foto");
constexpr int TamanhoMaximoEndereco = 255;

void AplicarTamanhoFonte(QWidget* controle) {
  const QVariant tamanho = controle->property("fontPixelSize");
  if (!tamanho.isValid()) return;
  QFont fonte = controle->font();
  fonte.setPixelSize(tamanho.toInt());
  controle->setFont(fonte);
}

// "clInfoBk": the system's tooltip background, as the colour scheme resolves it.
void AplicarCor(QWidget* controle) {
  const QVariant cor = controle->property("color");
  auto* caixa = dynamic_cast<TCustomEdit*>(controle);
  if (!cor.isValid() || !caixa) return;
  if (cor.toString() == QLatin1String("clInfoBk")) caixa->SetColor(ColorToQColor(clInfoBk));
}

}  // namespace

TfrmTeste::TfrmTeste(TComponent* AOwner, KELDHandle AcoplarEm)
    : TfrmVisaoFicha(AOwner, AcoplarEm), FUi(std::make_unique<Ui::TfrmTeste>()) {
  RegistrarFundos();
  ReadDescription([this] { LerDescricao(); });
}

TfrmTeste::~TfrmTeste() = default;

TPageControl* TfrmTeste::PageControl1() const {
  return FUi->PageControl1;
}

// The non-visual components come first, so that the controls find them by name once loaded.
void TfrmTeste::LerDescricao() {
  FCaixadeTexto = CriarFonte(QStringLiteral("CaixadeTexto"), QStringLiteral("ficTeste.CaixadeTexto"));
  FPagina2 = CriarFonte(QStringLiteral("Página2"), QStringLiteral("ficTeste.Página2"));
  FPagina3 = CriarFonte(QStringLiteral("Página3"), QStringLiteral("ficTeste.Página3"));
  CriarPopupMenu();
  FUi->setupUi(this);
  SetName(QStringLiteral("frmTeste"));
  SetBounds(-37, 0, 1032, 780);
  SetColor(palette().color(QPalette::Button));
  AplicarPropriedades();
}

// The dataset is found through the global name resolution: while a sheet builds its view, the
// sheet's design name resolves to that sheet, so each view binds to its own datasets.
TDataSource* TfrmTeste::CriarFonte(const QString& Nome, const QString& DataSet) {
  auto* fonte = new TDataSource(this);
  fonte->SetName(Nome);
  fonte->SetAutoEdit(true);
  fonte->SetDataSet(dynamic_cast<TDataSet*>(FindComponentReference(DataSet)));
  return fonte;
}

void TfrmTeste::CriarPopupMenu() {
  FPopupMenu1 = new TPopupMenu(this);
  FPopupMenu1->SetName(QStringLiteral("PopupMenu1"));
  FURLdaFOTO1 = new TMenuItem(this);
  FURLdaFOTO1->SetName(QStringLiteral("URLdaFOTO1"));
  FURLdaFOTO1->SetCaption(QStringLiteral("Endereço da foto"));
  FURLdaFOTO1->OnClick = TNotifyEvent(this, &TfrmTeste::URLdaFOTO1Click);
  FPopupMenu1->Add(FURLdaFOTO1);
}

// What uic leaves to the form: component names, font sizes in pixels (also of the pages, which
// are plain widgets), the info background, and the data sources of the dots and the portrait
// (the boxes resolve their own once loaded).
void TfrmTeste::AplicarPropriedades() {
  AplicarTamanhoFonte(this);
  for (QWidget* widget : findChildren<QWidget*>()) {
    AplicarTamanhoFonte(widget);
    auto* controle = dynamic_cast<TControl*>(widget);
    if (!controle) continue;
    if (controle->Name().isEmpty()) controle->SetName(controle->objectName());
    AplicarCor(controle);
    const QString fonte = controle->property("dataSource").toString();
    if (fonte.isEmpty()) continue;
    auto* dataSource = dynamic_cast<TDataSource*>(FindComponent(fonte));
    if (auto* bolinha = dynamic_cast<TKDBBolinhaBase*>(controle)) bolinha->SetDataSource(dataSource);
    if (auto* retrato = dynamic_cast<TKDBUrlImage*>(controle)) retrato->SetDataSource(dataSource);
  }
}

void TfrmTeste::URLdaFOTO1Click(TObject*) {
  TDataSet* dataSet = FCaixadeTexto->DataSet();
  WMVScroll(SB_TOP);
  if (!dataSet) return;
  if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) dataSet->Edit();
  QString endereco;
  if (!InputQuery(QStringLiteral("URL da Foto"), QStringLiteral("Insira o Endereço da foto"), endereco,
                  TamanhoMaximoEndereco))
    return;
  dataSet->FieldByName(NomeFoto)->SetAsString(endereco);
}
