// Narrow strings: Windows-1252 wherever text crosses a byte boundary (saved sheets, plug-in
// identity strings).
#pragma once

#include <QByteArray>
#include <QString>

// Characters the code page lacks become '?'.
QByteArray ParaAnsi(const QString& texto);
// Every byte maps to a character; the five undefined bytes map to the same-numbered C1 control.
QString DeAnsi(const QByteArray& bytes);
QString DeAnsi(const char* bytes, qsizetype tamanho);
