// A host of the built module library for black-box tests: loads it, hands it a central and
// activates it; undoes both at the end. Saving and loading go through the host's call guard.
#pragma once

#include "HostCentral.h"
#include "HostChamada.h"
#include "HostStreams.h"
#include "KELDModuleLoader.h"

#include <vector>

struct THost {
  THost()
      : Loader(KELD_MODULE_PATH), Modulo(Loader.Modulo()), Central(TRef<THostCentral>::Emprestado(new THostCentral)) {
    Modulo->SetCentral(Central.get());
    Modulo->Ativar();
  }
  ~THost() {
    Modulo->Desativar();
    Modulo->SetCentral(nullptr);
  }
  IKELDPluginFicha* Plugin() { return Central->Plugins().at(0).get(); }
  TRef<IKELDFicha> NovaFicha() {
    TRef<IKELDFicha> ficha;
    Plugin()->CriarFicha(ficha.Saida());
    return ficha;
  }
  std::vector<unsigned char> Salvar(IKELDFicha& Ficha) {
    auto saida = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    ChamarModulo([&] { Ficha.SalvarFicha(saida.get()); });
    return saida->Dados();
  }
  void Carregar(IKELDFicha& Ficha, const std::vector<unsigned char>& Bytes) {
    auto entrada = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(Bytes));
    ChamarModulo([&] { Ficha.CarregarFicha(entrada.get()); });
  }
  TKELDModuleLoader Loader;
  TRef<IKELDModulo> Modulo;
  TRef<THostCentral> Central;
};
