// keld-host: the reference host. Loads a sheet module, activates it and drives it through the
// boundary interfaces only.
#include "HostCentral.h"
#include "KELDModuleLoader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct TOpcoes {
  std::string Modulo;
  bool Listar = false;
};

void Uso(std::FILE* saida) {
  std::fputs(
      "usage: keld-host [--module PATH] --list\n"
      "  --module PATH  the module library (default: MarwenGlade.so beside keld-host)\n"
      "  --list         activate the module and print every sheet plug-in it registers\n",
      saida);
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

// Activates the module, prints its plug-ins and deactivates it again.
int Listar(TKELDModuleLoader& loader) {
  TRef<IKELDModulo> modulo = loader.Modulo();
  if (!modulo) {
    std::fputs("keld-host: the module returned no module object\n", stderr);
    return 1;
  }
  auto central = TRef<THostCentral>::Emprestado(new THostCentral);
  modulo->SetCentral(central.get());
  modulo->Ativar();
  const auto& plugins = central->Plugins();
  if (plugins.empty()) {
    std::puts("The module registered no sheet plug-ins.");
  } else {
    std::printf("%zu sheet plug-in(s):\n", plugins.size());
    for (const auto& p : plugins)
      std::printf("  %s\n    description: %s\n    identifier:  %s\n", p->GetNomePlugin(),
                  p->GetDescricaoPlugin(), p->GetIDPlugin());
  }
  modulo->Desativar();
  modulo->SetCentral(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOpcoes opcoes;
  if (!LerOpcoes(argc, argv, opcoes)) {
    Uso(stderr);
    return 2;
  }
  try {
    TKELDModuleLoader loader(opcoes.Modulo);
    std::printf("Loaded %s\n", opcoes.Modulo.c_str());
    if (opcoes.Listar) return Listar(loader);
    std::puts("The module is loaded and answers; the host window is not available yet (use --list).");
    return Listar(loader);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keld-host: %s\n", e.what());
    return 1;
  }
}
