/*
 * Holds the printed texts of the three character sheet pages and ties each to the field of a
 * control. Pagina1, Pagina2 and Pagina3 each fill one TDecoracaoPagina, and DecoracaoDaPagina
 * builds all three on its first call and then hands out references. Field names are compared
 * character by character with those in the layout, so accents, spaces and spelling must stay
 * exactly as bound there. A name that matches no visible control makes the placement of the page
 * fail.
 */
#include "LegendasFundo.h"

#include <array>

namespace {

const QString Marwen = QStringLiteral("MARWEN GLADE");

TDecoracaoPagina Pagina1() {
  TDecoracaoPagina p;
  p.Titulo = Marwen;
  p.Subtitulo = QStringLiteral("Ficha de Personagem");
  p.AreaTitulo = QRect(10, 6, 616, 62);  // left of the portrait
  p.Ilustracao = TIlustracao::Escudo;
  // Entries read field, text, Vertical, Destaque. Captions are placed in this order, and a later
  // one gives way to those already standing on its left in the same row.
  p.Legendas = {
      {"Nome", "Nome"},
      {"Raça", "Raça"},
      {"Classe", "Classe"},
      {"Elemento", "Elemento"},
      {"Alinhamento", "Alinhamento"},
      {"Idade", "Idade"},
      {"PVs", "PVs"},
      {"PMs", "PMs"},
      {"Nível", "Nível"},
      {"PVs Atuais", "PVs Atuais"},
      {"PMs Atuais", "PMs Atuais"},
      {"Foto", "FOTO", true},
      {"ForçaReal", "Força"},
      {"MagiaReal", "Magia"},
      {"AgilidadeReal", "Agilidade"},
      {"ResistênciaReal", "Resistência"},
      {"InteligênciaReal", "Inteligência"},
      {"PercepçãoReal", "Percepção"},
      {"CarismaReal", "Carisma"},
      {"VontadeReal", "Vontade"},
      {"SorteReal", "Sorte"},
      {"DefesaFísicaReal", "Defesa Física"},
      {"DefesaMágicaReal", "Defesa Mágica"},
      // One skill beside each pair of dot rows: ten dots per skill.
      {"Bolinhas", "Atletismo"},
      {"Bolinhas 3", "Acrobacia"},
      {"Bolinhas 5", "Furtividade"},
      {"Bolinhas 7", "Conhecimento"},
      {"Bolinhas 9", "Sobrevivência"},
      {"Bolinhas 11", "Ataque"},
      {"Bolinhas 13", "Defesa"},
      {"Bolinhas 15", "Esquiva"},
      {"Bolinhas 17", "Pontaria"},
      {"Mão Direita", "Mão Direita"},
      {"Mão Esquerda", "Mão Esquerda"},
      {"Relíquia 1", "Relíquia 1"},
      {"Relíquia 2", "Relíquia 2"},
      {"Proteção", "Proteção"},
  };
  // A single text with no widths spans the whole control.
  p.Colunas = {
      {"ForçaReal", {"Real"}, {}},
      {"ForçaModif", {"Modif."}, {}},
      {"Mão Direita", {"Item"}, {}},
      {"Mão Direita Descrição", {"Descrição"}, {}},
  };
  // The final true limits a bar to the left captions. The column heads over the controls then lie
  // outside its span, so for a control at y 200 whose caption starts level with it, the bar fills
  // 168 to 196 beside a head at 172 to 196.
  p.Cabecalhos = {
      {"Atributos", {"ForçaReal"}, true},
      {"Perícias", {"Bolinhas", "Bolinhas 2"}},
      {"Habilidades", {"Habilidade 1", "Habilidade Nível 1"}},
      {"Combate", {"Bolinhas 11", "Bolinhas 12"}},
      {"Equipamento", {"Mão Direita", "Mão Direita Descrição"}, true},
      {"Experiência", {"Experiência"}},
      {"Progressão", {"Progressão"}},
      {"Limit Break", {"Limit Breack 1", "Limit Breack 2", "Bolinhas 19", "Bolinhas 20"}},
      {"Dinheiro", {"Dinheiro"}},
      {"Destino", {"Bolinhas 21", "Bolinhas 22"}},
  };
  return p;
}

TDecoracaoPagina Pagina2() {
  TDecoracaoPagina p;
  p.Titulo = Marwen;
  p.Subtitulo = QStringLiteral("Magias, Golpes e Limit Breaks");
  // Ends at x 987, which leaves the same 10 pixels free on the right of the 997 wide picture as on
  // the left.
  p.AreaTitulo = QRect(10, 6, 977, 62);
  p.Ilustracao = TIlustracao::CirculoMagico;
  p.Legendas = {
      {"Status ", "Status", false, true},
      {"Status Duração", "Duração"},
      {"Status Antídoto", "Antídoto"},
      {"Status Efeito", "Efeito"},
  };
  // In {130} the first head is 130 wide and the second takes the rest of the control.
  p.Colunas = {
      {"Magia", {"Nome", "Descrição"}, {130}},
      {"Magia X 1", {"X"}, {}},
      {"Magia PM 1", {"PM"}, {}},
      {"GF 1", {"Nome", "Descrição"}, {130}},
      {"GF X 1", {"X"}, {}},
      {"GF PM 1", {"PM"}, {}},
      {"Tech Points Acumulados", {"Acumulados"}, {}},
      {"Tech Points Gastos", {"Gastos"}, {}},
      {"Tech Points Total", {"Total"}, {}},
      {"MP Extra Acumulados", {"Acumulados"}, {}},
      {"MP Extra Gastos", {"Gastos"}, {}},
      {"MP Extra Total", {"Total"}, {}},
      {"LB 1", {"Nome", "Descrição"}, {180}},
      {"LB X 1", {"X"}, {}},
      {"LB Nível 1", {"Nível"}, {}},
  };
  p.Cabecalhos = {
      {"Magias", {"Magia", "Magia X 1", "Magia PM 1"}},
      {"Golpes Finais", {"GF 1", "GF X 1", "GF PM 1"}},
      {"Tech Points", {"Tech Points Acumulados", "Tech Points Gastos", "Tech Points Total"}},
      {"MP Extra", {"MP Extra Acumulados", "MP Extra Gastos", "MP Extra Total"}},
      {"Limit Breaks", {"LB 1", "LB X 1", "LB Nível 1"}},
  };
  // Each row reads as a sum, Acumulados + Gastos = Total. The left field comes first, and the sign
  // takes its rows from that control, so both must stand side by side.
  p.Sinais = {
      {"+", "Tech Points Acumulados", "Tech Points Gastos"},
      {"=", "Tech Points Gastos", "Tech Points Total"},
      {"+", "MP Extra Acumulados", "MP Extra Gastos"},
      {"=", "MP Extra Gastos", "MP Extra Total"},
  };
  return p;
}

TDecoracaoPagina Pagina3() {
  TDecoracaoPagina p;
  p.Titulo = Marwen;
  p.Subtitulo = QStringLiteral("Itens, Relíquias e História");
  p.AreaTitulo = QRect(10, 6, 977, 62);
  p.Ilustracao = TIlustracao::Arvore;
  // The three widths of the last entry add up to 840, so its control must be wider than that; at
  // 940, the fourth head gets 100.
  p.Colunas = {
      {"Ítem 1", {"Nome", "Descrição"}, {140}},
      {"Item X 1", {"X"}, {}},
      {"Relíquia 1", {"Nome", "Descrição"}, {140}},
      {"Relíquia X 1", {"X"}, {}},
      {"Equipamento 1", {"Nome", "Tipo", "Descrição e Acertos", "Bônus"}, {240, 150, 450}},
  };
  p.Cabecalhos = {
      {"Itens", {"Ítem 1", "Item X 1"}},
      {"Relíquias", {"Relíquia 1", "Relíquia X 1"}},
      {"Equipamento", {"Equipamento 1"}},
      {"História", {"História"}},
      {"Anotações", {"Anotações"}},
  };
  return p;
}

}  // namespace

// The returned reference stays valid because the array is static. A page outside 0 to 2 raises
// std::out_of_range, and so does a negative one, which the cast turns into a huge index.
const TDecoracaoPagina& DecoracaoDaPagina(int pagina) {
  static const std::array<TDecoracaoPagina, 3> paginas = {Pagina1(), Pagina2(), Pagina3()};
  return paginas.at(static_cast<std::size_t>(pagina));
}
