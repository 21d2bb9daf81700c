/*
 * Makes a uniquely named folder for one test, lets the test write, read and list files in it by
 * bare name, and clears it out when the object goes.
 */
#include "PastaTemporaria.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

TPastaTemporaria::TPastaTemporaria() {
  wchar_t temporaria[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temporaria);
  // CreateDirectoryW fails on a name already taken, so the loop tries n + 1 until this object has
  // made the folder itself. The seed only makes clashes between runs rare.
  for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
    FPasta = std::wstring(temporaria) + L"keld-host-teste-" + std::to_wstring(n);
    if (CreateDirectoryW(FPasta.c_str(), nullptr)) return;
  }
}

TPastaTemporaria::~TPastaTemporaria() {
  WIN32_FIND_DATAW achado;
  const HANDLE busca = FindFirstFileW((FPasta + L"\\*").c_str(), &achado);
  if (busca != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring caminho = Caminho(achado.cFileName);
      if (achado.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryW(caminho.c_str());
      else {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(caminho.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(caminho.c_str());
      }
    } while (FindNextFileW(busca, &achado));
    // An open search keeps a handle on the folder, so it is closed before the folder is removed.
    FindClose(busca);
  }
  RemoveDirectoryW(FPasta.c_str());
}

void TPastaTemporaria::Escrever(const std::wstring& nome, const std::string& bytes) const {
  // The unnamed stream closes at the end of the statement, so the bytes are in the file on return.
  std::ofstream(Caminho(nome).c_str(), std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TPastaTemporaria::Ler(const std::wstring& nome) const {
  std::ifstream arquivo(Caminho(nome).c_str(), std::ios::binary);
  // An existing empty file gives "" instead.
  if (!arquivo) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(arquivo), {});
}

std::wstring TPastaTemporaria::Conteudo() const {
  std::vector<std::wstring> nomes;
  WIN32_FIND_DATAW achado;
  const HANDLE busca = FindFirstFileW((FPasta + L"\\*").c_str(), &achado);
  if (busca != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring nome = achado.cFileName;
      if (nome != L"." && nome != L"..") nomes.push_back(nome);
    } while (FindNextFileW(busca, &achado));
    FindClose(busca);
  }
  std::sort(nomes.begin(), nomes.end());
  std::wstring lista;
  for (const auto& nome : nomes) lista += (lista.empty() ? L"" : L" ") + nome;
  return lista;
}
