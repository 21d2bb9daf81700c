#include "library/KELDBiblioteca.h"

#include "module/KELDModuloDLL.h"
#include "pictures/KELDColorScheme.h"
#include "pictures/KELDURLGetter.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Imaging.h"
#include "sheet/ficTeste.h"
#include "sheetfw/KELDPluginFicha.h"

namespace {

int PassosIniciados = 0;

}  // namespace

const std::vector<TPassoBiblioteca>& PassosBiblioteca() {
  static const std::vector<TPassoBiblioteca> passos = {
      {"KELDModuloDLL", &IniciarKELDModuloDLL, &FinalizarKELDModuloDLL},
      {"KELDPluginFicha", &IniciarKELDPluginFicha, &FinalizarKELDPluginFicha},
      // The message box first, so that a sheet loaded before any view reports on screen; views
      // make the Qt application on demand, and it goes once every view and sheet is gone.
      {"Forms", &InitializeForms, &FinalizeForms},
      // The decoded background pictures go before the windowing that showed them.
      {"ExtCtrls", nullptr, &ClearResourcePictures},
      {"Imaging", &RegisterImageFormats, &UnregisterImageFormats},
      {"KELDURLGetter", &IniciarKELDURLGetter, &FinalizarKELDURLGetter},
      {"KELDColorScheme", &IniciarKELDColorScheme, &FinalizarKELDColorScheme},
      {"ficTeste", &IniciarFichaTeste, nullptr},  // last: the Marwen Glade descriptor
  };
  return passos;
}

void IniciarBiblioteca() {
  if (PassosIniciados > 0) return;
  for (const auto& passo : PassosBiblioteca()) {
    if (passo.Iniciar) passo.Iniciar();
    ++PassosIniciados;
  }
}

void FinalizarBiblioteca() {
  const auto& passos = PassosBiblioteca();
  while (PassosIniciados > 0) {
    const auto& passo = passos[static_cast<std::size_t>(--PassosIniciados)];
    if (!passo.Finalizar) continue;
    try {
      passo.Finalizar();
    } catch (...) {
      // A unit that cannot shut down cleanly (the host still holds its objects) stays as it is.
    }
  }
}
