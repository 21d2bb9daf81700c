/*
 * Turns the command line into a TOpcoesHost and runs the console commands from it.
 * LerLinhaDeComandoDoHost settles help and bad arguments by itself and returns -1 when the caller
 * should go on with the options read. ExecutarConsoleDoHost then keeps the module loaded for the
 * length of one command and turns an exception into a line on standard error and exit code 1.
 */
#include "HostConsole.h"

#include "HostChamada.h"
#include "HostFichaAberta.h"
#include "HostModulo.h"
#include "HostTexto.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

// Accepts a whole decimal number from 1 to 1000 and leaves pagina untouched otherwise. strtol
// stops at the first character it cannot use: "12" leaves fim on the terminator and passes, "12a"
// leaves it on the 'a' and is refused. A number too large for long comes back as LONG_MAX and
// fails the range test.
bool LerPagina(const std::string& texto, int& pagina) {
  char* fim = nullptr;
  const long valor = std::strtol(texto.c_str(), &fim, 10);
  if (texto.empty() || *fim != '\0' || valor < 1 || valor > 1000) return false;
  pagina = static_cast<int>(valor);
  return true;
}

// Activates the module, prints its plug-ins and deactivates it again.
int Listar(const THostModulo& modulo) {
  const auto& plugins = modulo.Plugins();
  if (plugins.empty()) {
    std::puts("O módulo não registrou nenhum plug-in de ficha.");
    return 0;
  }
  std::printf("%zu plug-in(s) de ficha:\n", plugins.size());
  for (const auto& p : plugins) {
    // Takes the getter as a member pointer so that the three texts share one guarded call. The
    // guard yields only a bare pointer; the std::string is made after it returns, where no
    // structured exception can skip its destructor.
    auto texto = [&](const char* (KELD_STDCALL IKELDPluginFicha::*getter)()) {
      return Utf8DoWindows1252(ChamarModulo([&] { return (p.get()->*getter)(); }));
    };
    // The three temporary strings live until the end of this statement, so their c_str() pointers
    // stay valid while printf reads them.
    std::printf("  %s\n    descrição:     %s\n    identificador: %s\n", texto(&IKELDPluginFicha::GetNomePlugin).c_str(),
                texto(&IKELDPluginFicha::GetDescricaoPlugin).c_str(), texto(&IKELDPluginFicha::GetIDPlugin).c_str());
  }
  return 0;
}

// Makes a sheet of the module's first plug-in, loads it from origem (when given) and saves it to
// destino; the file is replaced only once it is written whole, as the window saves.
int SalvarFicha(const THostModulo& modulo, const std::string& origem, const std::string& destino) {
  // Must come before front(), which is undefined on an empty vector.
  if (modulo.Plugins().empty()) throw std::runtime_error("o módulo não registrou nenhum plug-in de ficha");
  // The sheet is a local, so it is released on return or on an exception, while the caller's
  // modulo still keeps the library loaded.
  THostFichaAberta ficha(modulo.Plugins().front().get(), "Sem título");
  if (!origem.empty()) ficha.Abrir(origem);
  ficha.Salvar(destino);
  return 0;
}

// Prints the exception being handled as one line on standard error; returns the exit code 1.
int RelatarErro() {
  std::fprintf(stderr, "keld-host: %s\n", TextoDaExcecaoAtual("erro desconhecido").c_str());
  return 1;
}

}  // namespace

// Walks the arguments once, stepping i past the values an option takes. An option matches only
// when enough arguments follow it: a final "--roundtrip a" fails i + 2 < n and ends as an unknown
// argument. Reading stops at the first error or request for help, so opcoes may then be partly
// filled; a repeated option keeps its last value.
TLeituraDeOpcoes LerOpcoesDoHost(const std::vector<std::string>& argumentos, TOpcoesHost& opcoes, std::string& erro,
                                 bool VariasFichas) {
  const std::size_t n = argumentos.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& arg = argumentos[i];
    if (arg == "--module" && i + 1 < n) {
      opcoes.Modulo = argumentos[++i];
    } else if (arg == "--list") {
      opcoes.Listar = true;
    } else if (arg == "--new" && i + 1 < n) {
      opcoes.Novo = argumentos[++i];
    } else if (arg == "--roundtrip" && i + 2 < n) {
      opcoes.Origem = argumentos[++i];
      opcoes.Destino = argumentos[++i];
    } else if (arg == "--screenshot" && i + 1 < n) {
      opcoes.Captura = argumentos[++i];
    } else if (arg == "--page" && i + 1 < n) {
      if (!LerPagina(argumentos[++i], opcoes.Pagina)) {
        // The condition above has already advanced i, so argumentos[i] is the refused value and
        // not "--page".
        erro = "--page precisa de um número de página, não \"" + argumentos[i] + "\"";
        return TLeituraDeOpcoes::Erro;
      }
    } else if (!arg.empty() && arg[0] != '-' && (VariasFichas || opcoes.Arquivos.empty())) {
      // With VariasFichas false a second file does not reach this branch and is reported as an
      // unknown argument.
      opcoes.Arquivos.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      return TLeituraDeOpcoes::Ajuda;
    } else {
      erro = "argumento desconhecido: \"" + arg + "\"";
      return TLeituraDeOpcoes::Erro;
    }
  }
  // Checked after the loop because the files may come before or after --screenshot.
  if (!opcoes.Captura.empty() && opcoes.Arquivos.size() > 1) {
    erro = "--screenshot fotografa uma ficha só";
    return TLeituraDeOpcoes::Erro;
  }
  return TLeituraDeOpcoes::Lidas;
}

// The values after the format must keep the order of its %s marks: the file synopsis, the
// library's name, then the line describing the files.
void ImprimirUsoDoHost(std::FILE* saida, const std::string& biblioteca, bool VariasFichas) {
  std::fprintf(saida,
               "uso: keld-host [--module CAMINHO] %s\n"
               "     keld-host [--module CAMINHO] --screenshot ARQUIVO.png [--page N] [FICHA]\n"
               "     keld-host [--module CAMINHO] --list\n"
               "     keld-host [--module CAMINHO] --new ARQUIVO\n"
               "     keld-host [--module CAMINHO] --roundtrip ENTRADA SAIDA\n"
               "  --module CAMINHO      a biblioteca do módulo (padrão: %s ao lado do keld-host)\n"
               "  %s\n"
               "  --screenshot ARQUIVO  abre a ficha (ou uma nova), acopla a visão, grava a janela em PNG e sai\n"
               "  --page N              a página da visão mostrada na captura (clica na aba dela)\n"
               "  --list                modo console: ativa o módulo e lista os plug-ins de ficha que ele registra\n"
               "  --new ARQUIVO         modo console: salva uma ficha nova, vazia, em ARQUIVO\n"
               "  --roundtrip ENT SAI   modo console: carrega a ficha salva em ENT e a salva em SAI\n"
               "Os modos console trocam o arquivo de destino só depois de gravá-lo inteiro. Sem eles o\n"
               "keld-host abre uma janela, que precisa de uma tela.\n",
               VariasFichas ? "[FICHA...]" : "[FICHA]", biblioteca.c_str(),
               VariasFichas ? "FICHA...              fichas salvas para abrir na janela"
                            : "FICHA                 uma ficha salva para abrir na janela");
}

// Errors are reported while the module is still loaded: an exception the module raised lives in
// the module's code.
int LerLinhaDeComandoDoHost(const std::vector<std::string>& argumentos, TOpcoesHost& opcoes,
                            const std::string& biblioteca) {
  std::string erro;
  switch (LerOpcoesDoHost(argumentos, opcoes, erro)) {
    // Usage that was asked for goes to standard output; after an error it goes to standard error
    // with the message.
    case TLeituraDeOpcoes::Ajuda: ImprimirUsoDoHost(stdout, biblioteca); return 0;
    case TLeituraDeOpcoes::Erro:
      std::fprintf(stderr, "keld-host: %s\n", erro.c_str());
      ImprimirUsoDoHost(stderr, biblioteca);
      return 2;
    case TLeituraDeOpcoes::Lidas: break;
  }
  return -1;
}

int ExecutarConsoleDoHost(const TOpcoesHost& opcoes) {
  try {
    const THostModulo modulo(opcoes.Modulo);
    // This inner block reports a failed command before modulo is destroyed. The outer one is left
    // with what the THostModulo constructor throws, when there is no modulo to keep alive.
    try {
      // When several commands are given, --new wins over --roundtrip, and the listing runs when
      // neither is present.
      if (!opcoes.Novo.empty()) return SalvarFicha(modulo, std::string(), opcoes.Novo);
      if (!opcoes.Destino.empty()) return SalvarFicha(modulo, opcoes.Origem, opcoes.Destino);
      std::printf("Módulo carregado: %s\n", opcoes.Modulo.c_str());
      return Listar(modulo);
    } catch (...) {
      return RelatarErro();
    }
  } catch (...) {
    return RelatarErro();
  }
}
