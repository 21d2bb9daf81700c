#include "sheet/TfrmTeste.h"

#include "controls/KELDDBControls.h"
#include "data/KELDDataSet.h"
#include "platform/db/DataLinks.h"
#include "platform/db/Fields.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"
#include "platform/net/KELDTransferenciaURL.h"

#include "ui_TfrmTeste.h"

#include <algorithm>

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

// Every kind of picture the picture container reads, then any file.
QString FiltroImagens() {
  QStringList padroes;
  for (const String& extensao : TPicture::FileFormats()) padroes << QStringLiteral("*.") + QString(extensao);
  return QStringLiteral("Imagens|%1|Todos os arquivos|*").arg(padroes.join(u';'));
}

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

TMenuItem* TfrmTeste::CriarItem(const QString& Nome, const QString& Caption, void (TfrmTeste::*AoClicar)(TObject*)) {
  auto* item = new TMenuItem(this);
  item->SetName(Nome);
  item->SetCaption(Caption);
  item->OnClick = TNotifyEvent(this, AoClicar);
  FPopupMenu1->Add(item);
  return item;
}

void TfrmTeste::CriarPopupMenu() {
  FPopupMenu1 = new TPopupMenu(this);
  FPopupMenu1->SetName(QStringLiteral("PopupMenu1"));
  FPopupMenu1->OnPopup = TNotifyEvent(this, &TfrmTeste::PopupMenu1Popup);
  FURLdaFOTO1 =
      CriarItem(QStringLiteral("URLdaFOTO1"), QStringLiteral("Endereço da foto"), &TfrmTeste::URLdaFOTO1Click);
  FEscolherImagem1 = CriarItem(QStringLiteral("EscolherImagem1"), QStringLiteral("Escolher imagem..."),
                               &TfrmTeste::EscolherImagem1Click);
  FRemoverFoto1 =
      CriarItem(QStringLiteral("RemoverFoto1"), QStringLiteral("Remover foto"), &TfrmTeste::RemoverFoto1Click);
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
    if (controle->Name().IsEmpty()) controle->SetName(controle->objectName());
    AplicarCor(controle);
    const QString fonte = controle->property("dataSource").toString();
    if (fonte.isEmpty()) continue;
    auto* dataSource = dynamic_cast<TDataSource*>(FindComponent(fonte));
    if (auto* bolinha = dynamic_cast<TKDBBolinhaBase*>(controle)) bolinha->SetDataSource(dataSource);
    if (auto* retrato = dynamic_cast<TKDBUrlImage*>(controle)) retrato->SetDataSource(dataSource);
  }
}

bool TfrmTeste::FotoEditavel() const {
  const TDataSet* dataSet = FCaixadeTexto->DataSet();
  const auto* ficha = dynamic_cast<const TKELDDataSet*>(dataSet);
  return dataSet && !(ficha && ficha->SomenteLeitura());
}

void TfrmTeste::PopupMenu1Popup(TObject*) {
  const bool editavel = FotoEditavel();
  TDataSet* dataSet = FCaixadeTexto->DataSet();
  const bool temFoto = editavel && dataSet->Active() && !dataSet->FieldByName(NomeFoto)->AsString().IsEmpty();
  FURLdaFOTO1->SetEnabled(editavel);
  FEscolherImagem1->SetEnabled(editavel);
  FRemoverFoto1->SetEnabled(temFoto);
}

TField* TfrmTeste::EditarFoto() {
  TDataSet* dataSet = FCaixadeTexto->DataSet();
  WMVScroll(SB_TOP);
  if (!dataSet) return nullptr;
  if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) dataSet->Edit();
  return dataSet->FieldByName(NomeFoto);
}

// The dialog comes before the edit, so that a cancelled choice leaves the sheet unchanged. An
// address longer than the field would be cut, and a cut address names another file: it is
// refused instead, and "Foto" keeps what it had.
void TfrmTeste::EscolherImagem1Click(TObject*) {
  WMVScroll(SB_TOP);
  if (!FotoEditavel()) return;
  QString arquivo = ArquivoDoEndereco(FCaixadeTexto->DataSet()->FieldByName(NomeFoto)->AsString());
  if (!PromptForFileName(arquivo, FiltroImagens(), QStringLiteral("Escolher imagem"))) return;
  const QString endereco = EnderecoDeArquivo(arquivo);
  TField* foto = EditarFoto();
  if (endereco.size() > foto->Size())
    throw Exception(QStringLiteral("O endereço da imagem escolhida tem mais de %1 caracteres: escolha um arquivo "
                                   "com um caminho mais curto.")
                        .arg(foto->Size()));
  foto->SetAsString(endereco);
}

void TfrmTeste::RemoverFoto1Click(TObject*) {
  if (TField* foto = EditarFoto()) foto->SetAsString(QString());
}

// An address longer than the dialog's usual limit is shown whole, so that OK without a change
// keeps it whole.
void TfrmTeste::URLdaFOTO1Click(TObject*) {
  TField* foto = EditarFoto();
  if (!foto) return;
  QString endereco = foto->AsString();
  const int limite = std::max<int>(TamanhoMaximoEndereco, static_cast<int>(endereco.size()));
  if (!InputQuery(QStringLiteral("URL da Foto"), QStringLiteral("Insira o Endereço da foto"), endereco, limite)) return;
  foto->SetAsString(endereco);
}
