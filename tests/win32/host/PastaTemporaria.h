// A folder of a test's own under the system's temporary folder, removed with what it holds.
#pragma once

#include <string>
#include <windows.h>

class TPastaTemporaria {
public:
  TPastaTemporaria();
  ~TPastaTemporaria();
  TPastaTemporaria(const TPastaTemporaria&) = delete;
  TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;

  const std::wstring& Pasta() const { return FPasta; }
  // The path of nome inside the folder.
  std::wstring Caminho(const std::wstring& nome) const { return FPasta + L"\\" + nome; }
  void Escrever(const std::wstring& nome, const std::string& bytes) const;
  // The file's bytes, or "<missing>".
  std::string Ler(const std::wstring& nome) const;
  // The names in the folder, sorted, hidden ones included: a leftover temporary file shows here.
  std::wstring Conteudo() const;

private:
  std::wstring FPasta;
};
