// keld-host: the reference host. Loads a sheet module, activates it and drives it through the
// boundary interfaces only: in a window by default, or in the console.
#include "HostAplicacao.h"
#include "HostArquivos.h"
#include "HostCentral.h"
#include "HostFicha.h"
#include "HostStreams.h"
#include "KELDModuleLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TOpcoes {
  std::string Modulo;
  bool Listar = false;
  std::string Novo;        // --new FILE
  std::string Origem;      // --roundtrip IN OUT
  std::string Destino;
  std::string Arquivo;
  std::string Captura;
  int Pagina = 0;
};

void Uso(std::FILE* saida) {
  std::fputs(
      "uso: keld-host [--module CAMINHO] [FICHA]\n"
      "     keld-host [--module CAMINHO] --screenshot ARQUIVO.png [--page N] [FICHA]\n"
      "     keld-host [--module CAMINHO] --list\n"
      "     keld-host [--module CAMINHO] --new ARQUIVO\n"
      "     keld-host [--module CAMINHO] --roundtrip ENTRADA SAIDA\n"
      "  --module CAMINHO      a biblioteca do módulo (padrão: MarwenGlade.so ao lado do keld-host)\n"
      "  FICHA                 uma ficha salva para abrir na janela\n"
      "  --screenshot ARQUIVO  abre a ficha (ou uma nova), acopla a visão, grava a janela em PNG e sai\n"
      "  --page N              a página da visão mostrada na captura (clica na aba dela)\n"
      "  --list                modo console: ativa o módulo e lista os plug-ins de ficha que ele registra\n"
      "  --new ARQUIVO         modo console: salva uma ficha nova, vazia, em ARQUIVO\n"
      "  --roundtrip ENT SAI   modo console: carrega a ficha salva em ENT e a salva em SAI\n"
      "Os modos console trocam o arquivo de destino só depois de gravá-lo inteiro. Sem eles o\n"
      "keld-host abre uma janela, que precisa de uma tela.\n",
      saida);
}

bool LerPagina(const char* texto, int& pagina) {
  char* fim = nullptr;
  const long valor = std::strtol(texto, &fim, 10);
  if (*texto == '\0' || *fim != '\0' || valor < 1 || valor > 1000) return false;
  pagina = static_cast<int>(valor);
  return true;
}

std::string ModuloPadrao() {
  std::error_code erro;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
  if (erro) return "MarwenGlade.so";
  return (exe.parent_path() / "MarwenGlade.so").string();
}

bool LerOpcoes(int argc, char** argv, TOpcoes& opcoes) {
  opcoes.Modulo = ModuloPadrao();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--module" && i + 1 < argc) {
      opcoes.Modulo = argv[++i];
    } else if (arg == "--list") {
      opcoes.Listar = true;
    } else if (arg == "--new" && i + 1 < argc) {
      opcoes.Novo = argv[++i];
    } else if (arg == "--roundtrip" && i + 2 < argc) {
      opcoes.Origem = argv[++i];
      opcoes.Destino = argv[++i];
    } else if (arg == "--screenshot" && i + 1 < argc) {
      opcoes.Captura = argv[++i];
    } else if (arg == "--page" && i + 1 < argc) {
      if (!LerPagina(argv[++i], opcoes.Pagina)) {
        std::fprintf(stderr, "keld-host: --page precisa de um número de página, não \"%s\"\n", argv[i]);
        return false;
      }
    } else if (!arg.empty() && arg[0] != '-' && opcoes.Arquivo.empty()) {
      opcoes.Arquivo = arg;
    } else if (arg == "--help" || arg == "-h") {
      Uso(stdout);
      std::exit(0);
    } else {
      std::fprintf(stderr, "keld-host: argumento desconhecido: \"%s\"\n", arg.c_str());
      return false;
    }
  }
  return true;
}

// The module switched on with a central of ours for the lifetime of the guard, and off again
// (central cleared) at its end, also when the work in between fails.
class TModuloAtivo {
public:
  explicit TModuloAtivo(TKELDModuleLoader& loader) : FModulo(loader.Modulo()) {
    if (!FModulo) throw std::runtime_error("o módulo não entregou nenhum objeto de módulo");
    FModulo->SetCentral(FCentral.get());
    FModulo->Ativar();
  }
  ~TModuloAtivo() {
    FModulo->Desativar();
    FModulo->SetCentral(nullptr);
  }
  TModuloAtivo(const TModuloAtivo&) = delete;
  TModuloAtivo& operator=(const TModuloAtivo&) = delete;

  const std::vector<TRef<IKELDPluginFicha>>& Plugins() const { return FCentral->Plugins(); }

private:
  TRef<THostCentral> FCentral = TRef<THostCentral>::Emprestado(new THostCentral);
  TRef<IKELDModulo> FModulo;
};

// Activates the module, prints its plug-ins and deactivates it again.
int Listar(TKELDModuleLoader& loader) {
  TModuloAtivo ativo(loader);
  const auto& plugins = ativo.Plugins();
  if (plugins.empty()) {
    std::puts("O módulo não registrou nenhum plug-in de ficha.");
    return 0;
  }
  std::printf("%zu plug-in(s) de ficha:\n", plugins.size());
  for (const auto& p : plugins)
    std::printf(
        "  %s\n    descrição:     %s\n    identificador: %s\n", qUtf8Printable(TextoDoModulo(p->GetNomePlugin())),
        qUtf8Printable(TextoDoModulo(p->GetDescricaoPlugin())), qUtf8Printable(TextoDoModulo(p->GetIDPlugin())));
  return 0;
}

// Activates the module, makes a sheet of its first plug-in, loads it from Origem (when given)
// and saves it to Destino, then releases everything again. The sheet is saved in memory first
// and the file replaced only once it is written whole, as the window saves.
int SalvarFichaConsole(TKELDModuleLoader& loader, const std::string& origem, const std::string& destino) {
  TModuloAtivo ativo(loader);
  if (ativo.Plugins().empty()) throw std::runtime_error("o módulo não registrou nenhum plug-in de ficha");
  TRef<IKELDFicha> ficha;
  ativo.Plugins().front()->CriarFicha(ficha.Saida());
  if (!ficha) throw std::runtime_error("o plug-in não criou uma ficha");
  if (!origem.empty()) ficha->CarregarFicha(TRef<THostFileStream>::Emprestado(new THostFileStream(origem)).get());
  auto memoria = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  ficha->SalvarFicha(memoria.get());
  const auto& bytes = memoria->Dados();
  GravarArquivoInteiro(destino, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return 0;
}

// Prints the exception being handled as one line on standard error; returns the exit code 1.
int RelatarErro() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    std::fputs("keld-host: não há memória suficiente\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keld-host: %s\n", e.what());
  } catch (...) {
    std::fputs("keld-host: erro desconhecido\n", stderr);
  }
  return 1;
}

// A console command. Its errors are reported while the module is still loaded: an exception
// the module raised lives in the module's code.
int ExecutarConsole(const TOpcoes& opcoes) {
  TKELDModuleLoader loader(opcoes.Modulo);
  try {
    if (!opcoes.Novo.empty()) return SalvarFichaConsole(loader, std::string(), opcoes.Novo);
    if (!opcoes.Destino.empty()) return SalvarFichaConsole(loader, opcoes.Origem, opcoes.Destino);
    std::printf("Módulo carregado: %s\n", opcoes.Modulo.c_str());
    return Listar(loader);
  } catch (...) {
    return RelatarErro();
  }
}

TOpcoesJanela OpcoesDaJanela(const TOpcoes& opcoes) {
  TOpcoesJanela janela;
  janela.Modulo = opcoes.Modulo;
  janela.Arquivo = QString::fromLocal8Bit(opcoes.Arquivo);
  janela.Captura = QString::fromLocal8Bit(opcoes.Captura);
  janela.Pagina = opcoes.Pagina;
  return janela;
}

}  // namespace

int main(int argc, char** argv) {
  TOpcoes opcoes;
  if (!LerOpcoes(argc, argv, opcoes)) {
    Uso(stderr);
    return 2;
  }
  const bool console = opcoes.Listar || !opcoes.Novo.empty() || !opcoes.Destino.empty();
  if (!console) return ExecutarJanela(argc, argv, OpcoesDaJanela(opcoes));
  try {
    return ExecutarConsole(opcoes);
  } catch (...) {
    return RelatarErro();
  }
}
