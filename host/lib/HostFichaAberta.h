// One character open in a host, apart from any toolkit: the module's sheet, its view side, the
// controller through which the sheet reports changes, and the file the character lives in. Every
// call into the module goes through ChamarModulo. Paths and texts are UTF-8.
#pragma once

#include "HostVisaoController.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A failure on the host's side (the plug-in made no sheet, a file that is no sheet); what() is
// one sentence for the user. Files that cannot be read or written raise EArquivoHost.
class EFichaAberta : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class THostFichaAberta {
public:
  // Asks plugin (lent) for a new, empty sheet and hands the sheet this character's controller.
  // Throws EFichaAberta when the plug-in makes no sheet; errors of the module pass through.
  THostFichaAberta(IKELDPluginFicha* plugin, std::string nomeProvisorio);
  // Frees the view, detaches the controller and releases the sheet; never throws.
  ~THostFichaAberta();
  THostFichaAberta(const THostFichaAberta&) = delete;
  THostFichaAberta& operator=(const THostFichaAberta&) = delete;

  // Loads the character saved in arquivo (an empty file is no sheet). On failure the sheet holds
  // whatever the module read and the caller should discard it; the file is never changed.
  void Abrir(const std::string& arquivo);
  // Abrir once the file is read: bytes are what arquivo holds.
  void AbrirLido(const std::string& arquivo, std::string_view bytes);
  // Loads a character from saved bytes that belong to no file yet: an imported one counts as
  // changed (it is saved nowhere); a recovered one (what could be read of a damaged file) is
  // read-only and unchanged.
  void Importar(std::string_view bytes);
  void AbrirRecuperada(std::string_view bytes);
  // The sheet's saved bytes, as a save writes them (a pending edit is posted first).
  std::vector<unsigned char> Bytes();
  // Writes the sheet to arquivo, replacing the file only once the new one is complete
  // (GravarArquivoInteiro), so a failed save leaves the previous file as it was. On success
  // arquivo becomes the character's file and the changes count as saved.
  void Salvar(const std::string& arquivo);
  // A pending edit is kept (posted) before the mode changes, so locking never drops typing.
  void SetSomenteLeitura(bool valor);
  // Docks the sheet's view into the native window janela; does nothing for a sheet without one.
  void Acoplar(KELDHandle janela);
  // Hands on the host window's size; ignored until the view is docked.
  void SetTamanhoMaximo(int largura, int altura);

  bool Alterada() const { return FAlterada; }
  bool SomenteLeitura() const { return FSomenteLeitura; }
  bool TemVisao() const { return static_cast<bool>(FVisao); }
  bool Acoplada() const { return FAcoplada; }
  // Empty until the character has been opened from or saved to a file.
  const std::string& Arquivo() const { return FArquivo; }
  // The file's name without its folder, or the provisional name of a character never saved.
  std::string Titulo() const;
  // Called after Alterada, SomenteLeitura or Arquivo changed.
  void SetAoMudar(std::function<void()> aoMudar) { FAoMudar = std::move(aoMudar); }
  // Called with the saved bytes the sheet was just loaded from or saved as, before AoMudar, so
  // that what a host reads from them (the character's name) is current when it hears of it.
  void SetAoLerConteudo(std::function<void(std::string_view)> aoLer) { FAoLerConteudo = std::move(aoLer); }

private:
  class TSemNotificacoes;

  void AoNotificar();
  void Mudou();
  // Hands bytes to the module as the host's own call, then to AoLerConteudo.
  void Carregar(std::string_view bytes);

  TRef<IKELDFicha> FFicha;
  TRef<IKELDFichaVisao> FVisao;
  TRef<THostVisaoController> FController = TRef<THostVisaoController>::Emprestado(new THostVisaoController);
  std::function<void()> FAoMudar;
  std::function<void(std::string_view)> FAoLerConteudo;
  std::string FNomeProvisorio;
  std::string FArquivo;
  bool FAlterada = false;
  bool FSomenteLeitura = false;
  bool FAcoplada = false;
  int FOperacoesDoHost = 0;  // while above 0, notifications come from the host's own calls
};
