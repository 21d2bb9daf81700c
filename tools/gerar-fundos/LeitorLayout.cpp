/*
 * Reads a Qt Designer .ui file into a TLayout. TLeitor makes one forward pass over the XML and
 * builds a tree of TNoWidget, from which MontarLayout picks the form, the page control and the
 * controls of each page. The reading methods share the position of FXml: each starts on the
 * opening tag of its element and leaves the reader on the matching end tag, which ProximoFilho
 * relies on. Errors surface as std::runtime_error, those from parsing with the origin and line.
 */
#include "LeitorLayout.h"

#include <QColor>
#include <QFile>
#include <QXmlStreamReader>
#include <stdexcept>

namespace {

// A <widget> element: what the layout says of it, and its child widgets in file order.
struct TNoWidget {
  QString Classe;
  QString Nome;
  QRect Limites;
  // Flat keys: a font or palette property is split into entries such as "font.bold", with the
  // property name before the dot.
  QHash<QString, QString> Propriedades;
  QHash<QString, QString> Atributos;
  QList<TNoWidget> Filhos;
};

class TLeitor {
public:
  TLeitor(const QByteArray& xml, const QString& Origem) : FXml(xml), FOrigem(Origem) {}

  TLayout Ler();

private:
  [[noreturn]] void Falhar(const QString& motivo) const;
  // Works only while the reader stands on a start tag, so callers fetch attributes before moving
  // on. A missing attribute gives an empty string.
  QString Atributo(const char* nome) const {
    return FXml.attributes().value(QLatin1StringView(nome)).toString();
  }
  bool ProximoFilho(const QStringView pai);
  TNoWidget LerWidget();
  void LerPropriedade(TNoWidget& no);
  QRect LerRetangulo();
  void LerFonte(TNoWidget& no, const QString& nome);
  void LerPaleta(TNoWidget& no, const QString& nome);
  QString LerPincel();
  QString LerCor();
  QStringList LerListaDeTabs();
  void LerCustomWidget(TLayout& layout);
  static TLayout MontarLayout(const TNoWidget& raiz);

  QXmlStreamReader FXml;
  QString FOrigem;
};

// The line is where the reader stands now, which can be past the start of the faulty element.
void TLeitor::Falhar(const QString& motivo) const {
  const QString texto = QStringLiteral("%1:%2: %3").arg(FOrigem).arg(FXml.lineNumber()).arg(motivo);
  throw std::runtime_error(texto.toStdString());
}

// Advances to the next child element of the element named pai; false at its end tag.
bool TLeitor::ProximoFilho(const QStringView pai) {
  // Any start tag counts as a child and end tags are matched by name alone. The caller must
  // therefore consume each child whole before the next call; otherwise a grandchild would pass for
  // a child, or a nested <widget> would end its parent early. A parse error also ends this loop
  // and is reported below.
  while (!FXml.atEnd()) {
    const auto tipo = FXml.readNext();
    if (tipo == QXmlStreamReader::StartElement) return true;
    if (tipo == QXmlStreamReader::EndElement && FXml.name() == pai) return false;
  }
  if (FXml.hasError()) Falhar(FXml.errorString());
  Falhar(QStringLiteral("unexpected end of file"));
}

TLayout TLeitor::Ler() {
  if (!FXml.readNextStartElement() || FXml.name() != u"ui") Falhar(QStringLiteral("not a .ui file"));
  TLayout layout;
  TNoWidget raiz;
  bool temRaiz = false;
  QStringList tabs;
  QHash<QString, QString> cabecalhos;
  while (ProximoFilho(u"ui")) {
    if (FXml.name() == u"class") {
      layout.Classe = FXml.readElementText();
    } else if (FXml.name() == u"widget" && !temRaiz) {
      raiz = LerWidget();
      temRaiz = true;
    } else if (FXml.name() == u"tabstops") {
      tabs = LerListaDeTabs();
    } else if (FXml.name() == u"customwidgets") {
      while (ProximoFilho(u"customwidgets")) LerCustomWidget(layout);
    } else {
      FXml.skipCurrentElement();
    }
  }
  if (!temRaiz) Falhar(QStringLiteral("no form widget"));
  // MontarLayout returns a fresh layout, so the values gathered outside the widget tree are copied
  // over afterwards. This also makes the order of the elements in the file irrelevant.
  TLayout montado = MontarLayout(raiz);
  montado.Classe = layout.Classe;
  montado.Cabecalhos = layout.Cabecalhos;
  montado.OrdemTab = tabs;
  if (montado.Paginas.isEmpty()) Falhar(QStringLiteral("no page control with pages"));
  return montado;
}

// Calls itself for nested widgets. Only direct <widget> children are followed: one inside a
// <layout> element is skipped along with it.
TNoWidget TLeitor::LerWidget() {
  TNoWidget no;
  no.Classe = Atributo("class");
  no.Nome = Atributo("name");
  while (ProximoFilho(u"widget")) {
    if (FXml.name() == u"property") {
      LerPropriedade(no);
    } else if (FXml.name() == u"attribute") {
      const QString nome = Atributo("name");
      // False means an empty attribute whose end tag has already been read, so nothing remains to
      // consume.
      if (ProximoFilho(u"attribute")) {
        no.Atributos.insert(nome, FXml.readElementText());
        while (ProximoFilho(u"attribute")) FXml.skipCurrentElement();
      }
    } else if (FXml.name() == u"widget") {
      no.Filhos.append(LerWidget());
    } else {
      FXml.skipCurrentElement();
    }
  }
  return no;
}

void TLeitor::LerPropriedade(TNoWidget& no) {
  const QString nome = Atributo("name");
  if (!ProximoFilho(u"property")) return;
  // A view into the reader's own data, so it is compared before a branch reads any further.
  const auto tipo = FXml.name();
  if (nome == u"geometry" && tipo == u"rect") {
    no.Limites = LerRetangulo();
  } else if (tipo == u"font") {
    LerFonte(no, nome);
  } else if (tipo == u"palette") {
    LerPaleta(no, nome);
  } else if (tipo == u"brush") {
    no.Propriedades.insert(nome, LerPincel());
  } else {
    // For a value with child elements, such as a size, the texts of the children are joined into
    // one string.
    no.Propriedades.insert(nome, FXml.readElementText(QXmlStreamReader::IncludeChildElements));
  }
  while (ProximoFilho(u"property")) FXml.skipCurrentElement();
}

QRect TLeitor::LerRetangulo() {
  QHash<QString, int> v;
  while (ProximoFilho(u"rect")) {
    bool ok = false;
    const QString nome = FXml.name().toString();
    v.insert(nome, FXml.readElementText().toInt(&ok));
    if (!ok) Falhar(QStringLiteral("<%1> of a rectangle is not a number").arg(nome));
  }
  // A side absent from the file counts as 0, while one that is present but not a number has
  // already failed.
  return QRect(v.value(QStringLiteral("x")), v.value(QStringLiteral("y")),
               v.value(QStringLiteral("width")), v.value(QStringLiteral("height")));
}

void TLeitor::LerFonte(TNoWidget& no, const QString& nome) {
  while (ProximoFilho(u"font")) {
    const QString chave = nome + u'.' + FXml.name().toString();
    no.Propriedades.insert(chave, FXml.readElementText());
  }
}

// Only the active group is stored, but the others must still be read to reach the end tag.
// LerPincel returns style and colour, and section drops everything up to the first space:
// "SolidPattern #cdaf7d" becomes "#cdaf7d".
void TLeitor::LerPaleta(TNoWidget& no, const QString& nome) {
  while (ProximoFilho(u"palette")) {
    const QString grupo = FXml.name().toString();
    while (ProximoFilho(grupo)) {
      const QString papel = Atributo("role");
      QString valor;
      while (ProximoFilho(u"colorrole")) valor = LerPincel().section(u' ', 1);
      if (grupo == u"active") no.Propriedades.insert(nome + u'.' + papel, valor);
    }
  }
}

QString TLeitor::LerPincel() {
  const QString estilo = Atributo("brushstyle");
  QString cor;
  while (ProximoFilho(u"brush")) {
    if (FXml.name() == u"color") {
      cor = LerCor();
    } else {
      FXml.skipCurrentElement();
    }
  }
  return estilo + u' ' + cor;
}

// Red 205, green 175 and blue 125 give "#cdaf7d". Unlike in LerRetangulo, a channel that is
// missing or not a number silently counts as 0.
QString TLeitor::LerCor() {
  QHash<QString, int> v;
  while (ProximoFilho(u"color")) {
    const QString nome = FXml.name().toString();
    v.insert(nome, FXml.readElementText().toInt());
  }
  return QColor(v.value(QStringLiteral("red")), v.value(QStringLiteral("green")),
                v.value(QStringLiteral("blue")))
      .name();
}

QStringList TLeitor::LerListaDeTabs() {
  QStringList tabs;
  while (ProximoFilho(u"tabstops")) tabs.append(FXml.readElementText());
  return tabs;
}

void TLeitor::LerCustomWidget(TLayout& layout) {
  QString classe;
  QString cabecalho;
  while (ProximoFilho(u"customwidget")) {
    if (FXml.name() == u"class") {
      classe = FXml.readElementText();
    } else if (FXml.name() == u"header") {
      cabecalho = FXml.readElementText();
    } else {
      FXml.skipCurrentElement();
    }
  }
  layout.Cabecalhos.insert(classe, cabecalho);
}

// Children and attributes are dropped, so widgets nested inside a control do not reach the layout.
TControleLayout ParaControle(const TNoWidget& no) {
  return TControleLayout{no.Classe, no.Nome, no.Limites, no.Propriedades};
}

// The page control is the first widget whose children carry a tab title.
const TNoWidget* AcharPageControl(const TNoWidget& no) {
  // Direct children are checked before descending, so an outer page control wins over one nested
  // in its pages. The result points into the tree and is valid only as long as `raiz` is.
  for (const auto& filho : no.Filhos) {
    if (filho.Atributos.contains(QStringLiteral("title"))) return &no;
  }
  for (const auto& filho : no.Filhos) {
    if (const auto* achado = AcharPageControl(filho)) return achado;
  }
  return nullptr;
}

TLayout TLeitor::MontarLayout(const TNoWidget& raiz) {
  TLayout layout;
  layout.NomeForm = raiz.Nome;
  layout.LimitesForm = raiz.Limites;
  layout.PropriedadesForm = raiz.Propriedades;
  const TNoWidget* controle = AcharPageControl(raiz);
  // The layout goes back without pages, which Ler turns into an error.
  if (!controle) return layout;
  layout.NomePageControl = controle->Nome;
  layout.LimitesPageControl = controle->Limites;
  layout.PropriedadesPageControl = controle->Propriedades;
  for (const auto& no : controle->Filhos) {
    TPaginaLayout pagina{no.Nome, no.Atributos.value(QStringLiteral("title")), no.Propriedades, {}};
    // Bounds are copied as read. In a .ui file they are relative to the parent, so a control's
    // position counts from the corner of its page.
    for (const auto& filho : no.Filhos) pagina.Controles.append(ParaControle(filho));
    layout.Paginas.append(pagina);
  }
  return layout;
}

}  // namespace

// Returns the first match in file order that lies wholly inside Area, so a control bound to the
// same field elsewhere is passed over. The pointer leads into Paginas and is lost when that list
// changes.
const TControleLayout* TLayout::ControleDoCampo(int pagina, const QString& Campo, QRect Area) const {
  if (pagina < 0 || pagina >= Paginas.size()) return nullptr;
  for (const auto& controle : Paginas[pagina].Controles) {
    if (controle.Campo() == Campo && Area.contains(controle.Limites)) return &controle;
  }
  return nullptr;
}

// Origem serves only to label error messages.
TLayout LerLayoutDeTexto(const QByteArray& xml, const QString& Origem) {
  return TLeitor(xml, Origem).Ler();
}

TLayout LerLayout(const QString& caminho) {
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(
        QStringLiteral("%1: %2").arg(caminho, arquivo.errorString()).toStdString());
  }
  return LerLayoutDeTexto(arquivo.readAll(), caminho);
}
