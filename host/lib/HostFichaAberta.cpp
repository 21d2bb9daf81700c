/*
 * Carries one character through creation, loading, saving, locking, docking and release. The
 * module's change reports arrive through FController at AoNotificar, which ignores them while
 * FOperacoesDoHost shows that the host itself is loading, saving or switching mode. Abrir,
 * Importar and AbrirRecuperada share Carregar, and each sets its own state only after the load has
 * succeeded, before Mudou tells the host.
 */
#include "HostFichaAberta.h"

#include "HostArquivos.h"
#include "HostChamada.h"
#include "HostStreams.h"
#include "HostTexto.h"

#include <cstdio>

// Marks a call the host makes itself (load, save, mode switch): the module reports the records it
// inserts or the edits it cancels then, and none of that is a change by the user.
class THostFichaAberta::TSemNotificacoes {
public:
  // A count and not a flag, because these scopes nest: SetSomenteLeitura holds one while Bytes
  // opens another, so the count goes 1, 2, 1, and reports during the mode switch are still
  // ignored.
  explicit TSemNotificacoes(THostFichaAberta& ficha) : FFicha(ficha) { ++FFicha.FOperacoesDoHost; }
  ~TSemNotificacoes() { --FFicha.FOperacoesDoHost; }
  TSemNotificacoes(const TSemNotificacoes&) = delete;
  TSemNotificacoes& operator=(const TSemNotificacoes&) = delete;

private:
  THostFichaAberta& FFicha;
};

THostFichaAberta::THostFichaAberta(IKELDPluginFicha* plugin, std::string nomeProvisorio)
    : FNomeProvisorio(std::move(nomeProvisorio)) {
  ChamarModulo([&] { plugin->CriarFicha(FFicha.Saida()); });
  if (!FFicha) {
    const std::string nome = ChamarModulo([&] { return Utf8DoWindows1252(plugin->GetNomePlugin()); });
    throw EFichaAberta("O plug-in \"" + nome + "\" não criou uma ficha.");
  }
  FVisao = ChamarModulo([&] { return FFicha.Como<IKELDFichaVisao>(); });
  // A sheet without a view can still be loaded and saved; it is simply not given the controller
  // here.
  if (!FVisao) return;
  FController->SetAoNotificar([this] { AoNotificar(); });
  try {
    ChamarModulo([&] { FVisao->SetFichaVisaoController(FController.get()); });
  } catch (...) {
    // A constructor that throws does not get its destructor run, so the callback that captured
    // this is detached here and the references are dropped under the guard.
    FController->SetAoNotificar(nullptr);
    ChamarModulo([&] { FVisao.Reset(); });
    ChamarModulo([&] { FFicha.Reset(); });
    throw;
  }
}

THostFichaAberta::~THostFichaAberta() {
  FController->SetAoNotificar(nullptr);  // the module may keep the controller past this object
  try {
    if (FVisao) {
      // The view is freed while it still has its controller, then the controller is taken back,
      // and the view's reference goes before the sheet's.
      ChamarModulo([&] { FVisao->LiberarVisao(); });
      ChamarModulo([&] { FVisao->SetFichaVisaoController(nullptr); });
    }
    ChamarModulo([&] { FVisao.Reset(); });
    ChamarModulo([&] { FFicha.Reset(); });
  } catch (...) {
    std::fputs("keld-host: o módulo falhou ao fechar uma ficha\n", stderr);
  }
}

std::string THostFichaAberta::Titulo() const {
  return FArquivo.empty() ? FNomeProvisorio : NomeNoCaminho(FArquivo);
}

void THostFichaAberta::AoNotificar() {
  // Once the sheet counts as changed, further edits are not announced until a load or save clears
  // the mark.
  if (FOperacoesDoHost > 0 || FAlterada) return;
  FAlterada = true;
  Mudou();
}

void THostFichaAberta::Mudou() {
  if (FAoMudar) FAoMudar();
}

void THostFichaAberta::Carregar(std::string_view bytes) {
  auto stream = TRef<THostMemoryStream>::Emprestado(
      new THostMemoryStream(std::vector<unsigned char>(bytes.begin(), bytes.end())));
  {
    TSemNotificacoes semNotificacoes(*this);
    // If this throws, the callback below and the caller's state changes are skipped, so FArquivo
    // still names the earlier file.
    ChamarModulo([&] { FFicha->CarregarFicha(stream.get()); });
  }
  if (FAoLerConteudo) FAoLerConteudo(bytes);
}

void THostFichaAberta::Abrir(const std::string& arquivo) {
  AbrirLido(arquivo, LerArquivoInteiro(arquivo));
}

void THostFichaAberta::AbrirLido(const std::string& arquivo, std::string_view bytes) {
  // Even a sheet without datasets is no file at all: an empty one would load as a blank character.
  if (bytes.empty()) throw EFichaAberta("\"" + arquivo + "\" não parece ser uma ficha salva.");
  Carregar(bytes);
  FArquivo = arquivo;
  FAlterada = false;
  Mudou();
}

void THostFichaAberta::Importar(std::string_view bytes) {
  Carregar(bytes);
  FAlterada = true;
  Mudou();
}

void THostFichaAberta::AbrirRecuperada(std::string_view bytes) {
  Carregar(bytes);
  // SetSomenteLeitura calls Mudou itself, so the host is told once.
  SetSomenteLeitura(true);
}

std::vector<unsigned char> THostFichaAberta::Bytes() {
  auto memoria = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  // Saving may post a pending edit, and the report of it must not count as a new change by the
  // user.
  TSemNotificacoes semNotificacoes(*this);
  ChamarModulo([&] { FFicha->SalvarFicha(memoria.get()); });
  return memoria->Dados();
}

void THostFichaAberta::Salvar(const std::string& arquivo) {
  const std::vector<unsigned char> bytes = Bytes();  // a module error here leaves every file untouched
  const std::string_view gravados(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  GravarArquivoInteiro(arquivo, gravados);
  FArquivo = arquivo;
  FAlterada = false;
  // gravados points into the local bytes, so a callback that needs the content later must copy it.
  if (FAoLerConteudo) FAoLerConteudo(gravados);
  Mudou();
}

void THostFichaAberta::SetSomenteLeitura(bool valor) {
  {
    TSemNotificacoes semNotificacoes(*this);
    Bytes();  // saving posts the pending edit, which the mode switch would cancel
    ChamarModulo([&] { FFicha->SetFichaSomenteLeitura(valor); });
  }
  // Reached only when the module accepted the switch; after an exception the old mode stays
  // recorded.
  FSomenteLeitura = valor;
  Mudou();
}

void THostFichaAberta::Acoplar(KELDHandle janela) {
  if (!FVisao) return;
  ChamarModulo([&] { FVisao->AcoplarVisao(janela); });
  // Set after the call has returned, so a failed docking leaves SetTamanhoMaximo ignored.
  FAcoplada = true;
}

void THostFichaAberta::SetTamanhoMaximo(int largura, int altura) {
  if (FVisao && FAcoplada) ChamarModulo([&] { FVisao->SetTamanhoMaximo(largura, altura); });
}
