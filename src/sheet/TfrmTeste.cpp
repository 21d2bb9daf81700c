#include "sheet/TfrmTeste.h"

#include "controls/KELDDBControls.h"
#include "data/KELDDataSet.h"
#include "platform/core/ComponentReader.h"
#include "platform/db/DataLinks.h"
#include "platform/db/Fields.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"
#include "platform/net/KELDTransferenciaURL.h"

#include <algorithm>

// The background pictures embedded in this library (keld_embed), made known by name.
void RegistrarRecursos_fundos();

namespace {

const String NomeFoto = u"Foto";
constexpr int TamanhoMaximoEndereco = 255;

// Every kind of picture the picture container reads, then any file.
String FiltroImagens() {
  TStringDynArray padroes;
  for (const String& extensao : TPicture::FileFormats()) padroes.push_back(u"*." + extensao);
  return String(u"Imagens|%1|Todos os arquivos|*").Arg(String::Join(u";", padroes));
}

#include "sheet/TfrmTesteDescricao.inc"

// The classes the view's description may create.
constexpr TComponentClass ClassesDaVisao[] = {
    ComponentClass<TPageControl>(u"TPageControl"),
    ComponentClass<TTabSheet>(u"TTabSheet"),
    ComponentClass<TImage>(u"TImage"),
    ComponentClass<TDBEdit>(u"TDBEdit"),
    ComponentClass<TDBMemo>(u"TDBMemo"),
    ComponentClass<TKDBBolinhaNumerica>(u"TKDBBolinhaNumerica"),
    ComponentClass<TKDBBolinhaBooleana>(u"TKDBBolinhaBooleana"),
    ComponentClass<TKDBUrlImage>(u"TKDBUrlImage"),
};

}  // namespace

TfrmTeste::TfrmTeste(TComponent* AOwner, KELDHandle AcoplarEm) : TfrmVisaoFicha(AOwner, AcoplarEm) {
  RegistrarRecursos_fundos();
  ReadDescription([this] { LerDescricao(); });
}

TfrmTeste::~TfrmTeste() = default;

// The non-visual components come first, so that the controls find them by name once loaded.
void TfrmTeste::LerDescricao() {
  FCaixadeTexto = CriarFonte(u"CaixadeTexto", u"ficTeste.CaixadeTexto");
  FPagina2 = CriarFonte(u"Página2", u"ficTeste.Página2");
  FPagina3 = CriarFonte(u"Página3", u"ficTeste.Página3");
  CriarPopupMenu();
  ReadComponents(*this, DescricaoTfrmTeste, ClassesDaVisao);
  FPageControl1 = dynamic_cast<TPageControl*>(FindComponent(String(u"PageControl1")));
  if (!FPageControl1) throw EReadError(String(u"frmTeste: a descrição não tem o PageControl1"));
  SetColor(clBtnFace);
}

// The dataset is found through the global name resolution: while a sheet builds its view, the
// sheet's design name resolves to that sheet, so each view binds to its own datasets.
TDataSource* TfrmTeste::CriarFonte(const String& Nome, const String& DataSet) {
  auto* fonte = new TDataSource(this);
  fonte->SetName(Nome);
  fonte->SetAutoEdit(true);
  fonte->SetDataSet(dynamic_cast<TDataSet*>(FindComponentReference(DataSet)));
  return fonte;
}

TMenuItem* TfrmTeste::CriarItem(const String& Nome, const String& Caption, void (TfrmTeste::*AoClicar)(TObject*)) {
  auto* item = new TMenuItem(this);
  item->SetName(Nome);
  item->SetCaption(Caption);
  item->OnClick = TNotifyEvent(this, AoClicar);
  FPopupMenu1->Add(item);
  return item;
}

void TfrmTeste::CriarPopupMenu() {
  FPopupMenu1 = new TPopupMenu(this);
  FPopupMenu1->SetName(String(u"PopupMenu1"));
  FPopupMenu1->OnPopup = TNotifyEvent(this, &TfrmTeste::PopupMenu1Popup);
  FURLdaFOTO1 = CriarItem(u"URLdaFOTO1", u"Endereço da foto", &TfrmTeste::URLdaFOTO1Click);
  FEscolherImagem1 = CriarItem(u"EscolherImagem1", u"Escolher imagem...", &TfrmTeste::EscolherImagem1Click);
  FRemoverFoto1 = CriarItem(u"RemoverFoto1", u"Remover foto", &TfrmTeste::RemoverFoto1Click);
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
  String arquivo = ArquivoDoEndereco(FCaixadeTexto->DataSet()->FieldByName(NomeFoto)->AsString());
  if (!PromptForFileName(arquivo, FiltroImagens(), u"Escolher imagem")) return;
  const String endereco = EnderecoDeArquivo(arquivo);
  TField* foto = EditarFoto();
  if (endereco.Length() > foto->Size())
    throw Exception(String(u"O endereço da imagem escolhida tem mais de %1 caracteres: escolha um arquivo "
                           u"com um caminho mais curto.")
                        .Arg(foto->Size()));
  foto->SetAsString(endereco);
}

void TfrmTeste::RemoverFoto1Click(TObject*) {
  if (TField* foto = EditarFoto()) foto->SetAsString(String());
}

// An address longer than the dialog's usual limit is shown whole, so that OK without a change
// keeps it whole.
void TfrmTeste::URLdaFOTO1Click(TObject*) {
  TField* foto = EditarFoto();
  if (!foto) return;
  String endereco = foto->AsString();
  const int limite = std::max<int>(TamanhoMaximoEndereco, static_cast<int>(endereco.Length()));
  if (!InputQuery(u"URL da Foto", u"Insira o Endereço da foto", endereco, limite)) return;
  foto->SetAsString(endereco);
}
