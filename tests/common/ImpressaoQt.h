// Lets GoogleTest print Qt strings readably in failure messages.
#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& Texto, std::ostream* Saida) {
  *Saida << '"' << Texto.toStdString() << '"';
}

inline void PrintTo(const QByteArray& Bytes, std::ostream* Saida) {
  *Saida << '"' << Bytes.left(200).toStdString() << (Bytes.size() > 200 ? "...\"" : "\"");
}
