// A DLL loaded for a test and freed after it; the test including this needs no windows.h.
#pragma once

class TBibliotecaWin32 {
public:
  using TFuncao = void (*)();

  explicit TBibliotecaWin32(const wchar_t* Nome);
  ~TBibliotecaWin32();
  TBibliotecaWin32(const TBibliotecaWin32&) = delete;
  TBibliotecaWin32& operator=(const TBibliotecaWin32&) = delete;

  bool Carregada() const { return FHandle != nullptr; }
  unsigned long ErroAoCarregar() const { return FErro; }
  // The export of that name, or of that ordinal; null when there is none.
  TFuncao Procurar(const char* Nome) const;
  TFuncao ProcurarOrdinal(unsigned short Ordinal) const;

private:
  void* FHandle;
  unsigned long FErro = 0;
};
