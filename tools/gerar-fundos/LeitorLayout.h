// Reads a view's Qt Designer layout (.ui): the pages of its page control and, on each page, the
// controls in creation order with their class, name, geometry and the properties the layout
// sets. Only what the background generator and the layout's tests need is kept.
#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// One control of a page. Propriedades holds each property's value as text: plain values as
// written ("CaixadeTexto", "21", "true", "PointingHandCursor"), fonts as "font.family" and
// "font.bold", palettes as "palette.<Role>" = "#rrggbb" (active group), brushes as
// "<style> #rrggbb".
struct TControleLayout {
  QString Classe;
  QString Nome;
  QRect Limites;
  QHash<QString, QString> Propriedades;

  QString Propriedade(const QString& nome) const { return Propriedades.value(nome); }
  QString FonteDados() const { return Propriedade(QStringLiteral("dataSource")); }
  QString Campo() const { return Propriedade(QStringLiteral("dataField")); }
};

struct TPaginaLayout {
  QString Nome;                      // the page widget's name (TabSheet1...)
  QString Titulo;                    // its tab caption
  QHash<QString, QString> Propriedades;
  QList<TControleLayout> Controles;  // in creation order (the order in the file)
};

struct TLayout {
  QString Classe;                    // the form class the layout describes
  QString NomeForm;
  QRect LimitesForm;
  QHash<QString, QString> PropriedadesForm;
  QString NomePageControl;
  QRect LimitesPageControl;
  QHash<QString, QString> PropriedadesPageControl;
  QList<TPaginaLayout> Paginas;
  QStringList OrdemTab;              // the focus chain (<tabstops>)
  QHash<QString, QString> Cabecalhos;  // promoted class -> header

  // The page's control bound to Campo that lies inside Area (the first in creation order), or
  // null. Two controls may share a field; Area picks the visible one.
  const TControleLayout* ControleDoCampo(int pagina, const QString& Campo, QRect Area) const;
};

// Reads the layout from a file; raises std::runtime_error naming the file (and the line, for
// malformed XML) when it cannot be read or holds no page control with pages.
TLayout LerLayout(const QString& caminho);
// The same from text already in memory; Origem names it in error messages.
TLayout LerLayoutDeTexto(const QByteArray& xml, const QString& Origem);
