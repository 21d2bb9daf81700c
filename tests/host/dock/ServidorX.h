// What the X server knows about windows, asked through a connection of the test's own. Kept out
// of the tests' sources: Xlib's macros clash with Qt's names.
#pragma once

#include <QSize>
#include <vector>

struct _XDisplay;

struct TJanelaX {
  unsigned long Id = 0;
  QSize Tamanho;
  bool Visivel = false;  // mapped, and every ancestor mapped too
};

class TServidorX {
public:
  TServidorX();
  ~TServidorX();
  TServidorX(const TServidorX&) = delete;
  TServidorX& operator=(const TServidorX&) = delete;

  bool Conectado() const { return FDisplay != nullptr; }
  // The child windows of janela; empty also when janela no longer exists.
  std::vector<TJanelaX> Filhas(unsigned long janela);

private:
  _XDisplay* FDisplay;
};
