/*
 * Builds the sheet's datasets from three field lists held as code and offers the sheet to the host
 * through a plug-in descriptor. Each list is assembled once, on first request; the constructor
 * turns it into a dataset owned by the sheet, which in turn owns its fields. The base class fires
 * OnCreate after construction, and that opens the datasets. Field names tie the datasets to saved
 * sheets, so their spelling matters down to blanks and accents.
 */
#include "sheet/ficTeste.h"

#include "sheet/TfrmTeste.h"

namespace {

using TLista = std::vector<TCampoFicha>;

void Texto(TLista& lista, const char* nome, int tamanho) {
  lista.push_back({String::FromUtf8(nome), true, tamanho});
}

void Inteiro(TLista& lista, const char* nome) {
  lista.push_back({String::FromUtf8(nome), false, 0});
}

// "Stem 1" .. "Stem N", one blank before the number.
void Faixa(TLista& lista, const char* radical, int primeiro, int ultimo, bool texto, int tamanho = 0) {
  // Both ends are included: "Habilidade", 8, 11 appends "Habilidade 8" to "Habilidade 11".
  for (int n = primeiro; n <= ultimo; ++n)
    lista.push_back({String(u"%1 %2").Arg(String::FromUtf8(radical), String::Number(n)), texto, tamanho});
}

TLista MontarCaixadeTexto() {
  TLista l;
  Texto(l, "Nome", 100);
  for (const char* nome : {"Raça", "Classe", "Elemento", "Alinhamento"}) Texto(l, nome, 50);
  for (const char* nome : {"Idade", "Nível", "PVs", "PMs", "PVs Atuais", "PMs Atuais"}) Inteiro(l, nome);
  Texto(l, "Progressão", 20000);
  // EscolherImagem1Click compares an address with this size and refuses a longer one.
  Texto(l, "Foto", 600);
  for (const char* nome : {"ForçaReal", "MagiaReal", "AgilidadeReal", "ResistênciaReal", "InteligênciaReal",
                           "PercepçãoReal", "VontadeReal", "SorteReal", "DefesaFísicaReal", "DefesaMágicaReal",
                           "CarismaReal", "ForçaModif", "MagiaModif", "AgilidadeModf", "ResistênciaModif",
                           "InteligênciaModif", "PercepçãoModif", "CarismaModif", "VontadeModif",
                           "DefesaFísicaModif", "DefesaMágicaModif", "SorteModif"})
    Inteiro(l, nome);
  Faixa(l, "Habilidade", 1, 6, true, 100);
  Faixa(l, "Habilidade", 8, 11, true, 100);
  // Number 7 follows 11 because the list keeps the saved order, not the numeric one.
  Texto(l, "Habilidade 7", 100);
  Faixa(l, "Habilidade Nível", 1, 11, false);
  for (const char* nome : {"Mão Direita", "Mão Esquerda", "Relíquia 1", "Relíquia 2", "Proteção"}) Texto(l, nome, 100);
  Texto(l, "Mão Direita Descrição", 200);
  Texto(l, "Mão Esquerda Descrição", 100);
  for (const char* nome : {"Relíquia 1 Descrição", "Relíquia 2 Descrição", "Proteção Descrição"}) Texto(l, nome, 200);
  Texto(l, "Experiência", 40);
  Texto(l, "Dinheiro", 40);
  Inteiro(l, "Bolinhas");
  Faixa(l, "Bolinhas", 2, 9, false);
  // Two blanks stand before the 10; Faixa writes only one, so this name is spelled out.
  Inteiro(l, "Bolinhas  10");
  Faixa(l, "Bolinhas", 11, 22, false);
  // Size 0 makes CriarDataSet skip SetSize, which leaves the field its default size.
  Texto(l, "Limit Breack 1", 0);
  Texto(l, "Limit Breack 2", 0);
  return l;
}

TLista MontarPagina2() {
  TLista l;
  Texto(l, "Magia", 200);
  Faixa(l, "Magia", 1, 13, true, 200);
  Faixa(l, "Magia X", 1, 11, false);
  for (const char* nome : {"Magia X 13", "Magia X 14", "Magia X 12"}) Inteiro(l, nome);
  Faixa(l, "Magia PM", 1, 14, false);
  Faixa(l, "GF", 1, 11, true, 200);
  Faixa(l, "GF X", 1, 11, false);
  Faixa(l, "GF PM", 1, 11, false);
  for (const char* nome : {"Tech Points Acumulados", "Tech Points Gastos", "Tech Points Total", "MP Extra Acumulados",
                           "MP Extra Gastos", "MP Extra Total"})
    Inteiro(l, nome);
  Faixa(l, "LB", 1, 5, true, 400);
  Faixa(l, "LB X", 1, 3, false);
  // The trailing blank is part of the field name, so this one cannot come from the range above.
  Inteiro(l, "LB X 4 ");
  Inteiro(l, "LB X 5");
  Faixa(l, "LB Nível", 1, 5, false);
  for (const char* nome : {"Status ", "Status Duração", "Status Antídoto"}) Texto(l, nome, 50);
  Texto(l, "Status Efeito", 100);
  return l;
}

TLista MontarPagina3() {
  TLista l;
  // The accented capital sets this name apart from the "Item" range, which therefore starts at 2.
  Texto(l, "Ítem 1", 100);
  Texto(l, "História", 40000);
  Texto(l, "Anotações", 40000);
  Faixa(l, "Item", 2, 5, true, 100);
  Faixa(l, "Item", 7, 11, true, 100);
  Texto(l, "Item 6", 100);
  Faixa(l, "Item X", 1, 11, false);
  Faixa(l, "Relíquia", 1, 11, true, 100);
  Faixa(l, "Relíquia X", 1, 11, false);
  Faixa(l, "Equipamento", 1, 5, true, 200);
  return l;
}

// A dataset with its persistent fields, named as the stored description names them: the
// dataset's name followed by the field name without blanks.
TKELDDataSet* CriarDataSet(TComponent* dono, const String& nome, const TLista& campos) {
  auto* ds = new TKELDDataSet(dono);
  // A load finds the dataset by this name, taken from the saved block.
  ds->SetName(nome);
  ds->SetSomenteLeitura(false);
  for (const TCampoFicha& c : campos) {
    TField* campo;
    if (c.Texto) {
      auto* texto = new TStringField(ds);
      if (c.Tamanho > 0) texto->SetSize(c.Tamanho);
      campo = texto;
    } else {
      campo = new TIntegerField(ds);
    }
    // Only the component name loses its blanks: in Página2, "LB X 4 " gives "Página2LBX4", while
    // the field name stays "LB X 4 ".
    String semBrancos = c.Nome;
    campo->SetName(nome + semBrancos.Replace(u" ", String()));
    campo->SetFieldName(c.Nome);
    campo->SetDataSet(ds);
  }
  return ds;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid between calls.
const std::vector<TCampoFicha>& CamposCaixadeTexto() {
  static const TLista campos = MontarCaixadeTexto();
  return campos;
}

const std::vector<TCampoFicha>& CamposPagina2() {
  static const TLista campos = MontarPagina2();
  return campos;
}

const std::vector<TCampoFicha>& CamposPagina3() {
  static const TLista campos = MontarPagina3();
  return campos;
}

TficTeste::TficTeste(TComponent* AOwner) : TKELDFicha(AOwner) {
  // While the view is built, "ficTeste." references are matched against the class name without its
  // T, not against this name; renaming the class means changing them in TfrmTeste too.
  SetName(u"ficTeste");
  FCaixadeTexto = CriarDataSet(this, u"CaixadeTexto", CamposCaixadeTexto());
  FPagina2 = CriarDataSet(this, u"Página2", CamposPagina2());
  FPagina3 = CriarDataSet(this, u"Página3", CamposPagina3());
  OnCreate = TNotifyEvent(this, &TficTeste::KELDFichaCreate);
}

// Saving and clearing skip a dataset that is not active, so one left closed here would be missing
// from the saved sheet.
void TficTeste::KELDFichaCreate(TObject*) {
  FCaixadeTexto->SetActive(true);
  FPagina2->SetActive(true);
  FPagina3->SetActive(true);
}

// GetVisao builds no view when this is null, as it is in the base class.
TFrmBaseVisaoFichaClass TficTeste::GetClasseVisao() {
  return ClasseVisao<TfrmTeste>();
}

// Must run after IniciarKELDPluginFicha: the descriptor adds itself to the list only if the list
// already exists, and shut-down frees only what is listed.
void IniciarFichaTeste() {
  Construct<TPluginFicha>(u"Marwen Glade", u"Ficha do Sistema Marwen Glade", u"Marwen Glade.Ubil",
                          &CriarFichaDaClasse<TficTeste>);
}
