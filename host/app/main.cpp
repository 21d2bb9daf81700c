// keld-host: the reference host. Loads a sheet module, activates it and drives it through the
// boundary interfaces only: in a window by default, or in the console.
#include "HostAplicacao.h"
#include "HostCentral.h"
#include "HostStreams.h"
#include "KELDModuleLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>
#include <unistd.h>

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
      "usage: keld-host [--module PATH] [CHARACTER-FILE]\n"
      "       keld-host [--module PATH] --screenshot FILE.png [--page N] [CHARACTER-FILE]\n"
      "       keld-host [--module PATH] --list\n"
      "       keld-host [--module PATH] --new FILE\n"
      "       keld-host [--module PATH] --roundtrip IN OUT\n"
      "  --module PATH      the module library (default: MarwenGlade.so beside keld-host)\n"
      "  CHARACTER-FILE     a saved character to open in the window\n"
      "  --screenshot FILE  open the character (or a new one), dock it, write the window as PNG, quit\n"
      "  --page N           the page of the view to show in the screenshot (clicks that tab)\n"
      "  --list             console mode: activate the module and print every sheet plug-in it registers\n"
      "  --new FILE         console mode: save a new, empty character to FILE\n"
      "  --roundtrip IN OUT console mode: load the character saved in IN and save it to OUT\n"
      "Without --list keld-host opens a window, which needs a display.\n",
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
        std::fprintf(stderr, "keld-host: --page needs a page number, not '%s'\n", argv[i]);
        return false;
      }
    } else if (!arg.empty() && arg[0] != '-' && opcoes.Arquivo.empty()) {
      opcoes.Arquivo = arg;
    } else if (arg == "--help" || arg == "-h") {
      Uso(stdout);
      std::exit(0);
    } else {
      std::fprintf(stderr, "keld-host: unknown argument '%s'\n", arg.c_str());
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
    if (!FModulo) throw std::runtime_error("the module returned no module object");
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
    std::puts("The module registered no sheet plug-ins.");
    return 0;
  }
  std::printf("%zu sheet plug-in(s):\n", plugins.size());
  for (const auto& p : plugins)
    std::printf("  %s\n    description: %s\n    identifier:  %s\n", p->GetNomePlugin(),
                p->GetDescricaoPlugin(), p->GetIDPlugin());
  return 0;
}

// Activates the module, makes a sheet of its first plug-in, loads it from Origem (when given)
// and saves it to Destino, then releases everything again.
int SalvarFichaConsole(TKELDModuleLoader& loader, const std::string& origem, const std::string& destino) {
  TModuloAtivo ativo(loader);
  try {
    if (ativo.Plugins().empty()) throw std::runtime_error("the module registered no sheet plug-ins");
    TRef<IKELDFicha> ficha;
    ativo.Plugins().front()->CriarFicha(ficha.Saida());
    if (!ficha) throw std::runtime_error("the plug-in created no sheet");
    if (!origem.empty()) {
      auto entrada = TRef<THostFileStream>::Emprestado(new THostFileStream(origem, THostFileStream::TModo::Ler));
      ficha->CarregarFicha(entrada.get());
    }
    auto saida = TRef<THostFileStream>::Emprestado(new THostFileStream(destino, THostFileStream::TModo::Criar));
    ficha->SalvarFicha(saida.get());
    saida->Fechar();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keld-host: %s\n", e.what());
    return 1;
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
    TKELDModuleLoader loader(opcoes.Modulo);
    if (!opcoes.Novo.empty()) return SalvarFichaConsole(loader, std::string(), opcoes.Novo);
    if (!opcoes.Destino.empty()) return SalvarFichaConsole(loader, opcoes.Origem, opcoes.Destino);
    std::printf("Loaded %s\n", opcoes.Modulo.c_str());
    return Listar(loader);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keld-host: %s\n", e.what());
    return 1;
  }
}
