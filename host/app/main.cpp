// keld-host: the reference host. Loads a sheet module, activates it and drives it through the
// boundary interfaces only: in a window by default, or in the console.
#include "HostAplicacao.h"
#include "HostConsole.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char BibliotecaPadrao[] = "MarwenGlade.so";

std::string ModuloPadrao() {
  std::error_code erro;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
  if (erro) return BibliotecaPadrao;
  return (exe.parent_path() / BibliotecaPadrao).string();
}

TOpcoesJanela OpcoesDaJanela(const TOpcoesHost& opcoes) {
  TOpcoesJanela janela;
  janela.Modulo = opcoes.Modulo;
  for (const std::string& arquivo : opcoes.Arquivos) janela.Arquivos << QString::fromLocal8Bit(arquivo);
  janela.Captura = QString::fromLocal8Bit(opcoes.Captura);
  janela.Pagina = opcoes.Pagina;
  return janela;
}

}  // namespace

int main(int argc, char** argv) {
  TOpcoesHost opcoes;
  opcoes.Modulo = ModuloPadrao();
  const int saida = LerLinhaDeComandoDoHost(std::vector<std::string>(argv + 1, argv + argc), opcoes, BibliotecaPadrao);
  if (saida >= 0) return saida;
  if (!opcoes.Console()) return ExecutarJanela(argc, argv, OpcoesDaJanela(opcoes));
  return ExecutarConsoleDoHost(opcoes);
}
