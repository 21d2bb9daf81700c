// The Marwen Glade plug-in and its sheets as a host sees them, through the boundary header: the
// same cases against the Linux library and, under Wine, the Windows DLL.
#include "HostDoModulo.h"
#include "HostVisaoController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MarwenGladePlugin, IsRegisteredWithItsIdentity) {
  THost host;
  ASSERT_EQ(host.Central->Plugins().size(), 1u);
  EXPECT_STREQ(host.Plugin()->GetNomePlugin(), "Marwen Glade");
  EXPECT_STREQ(host.Plugin()->GetDescricaoPlugin(), "Ficha do Sistema Marwen Glade");
  EXPECT_STREQ(host.Plugin()->GetIDPlugin(), "Marwen Glade.Ubil");
  TRef<IKELDPluginFicha> plugin = TRef<IKELDPluginFicha>::Emprestado(host.Plugin());
  EXPECT_FALSE(plugin.Como<IKELDFicha>());
}

TEST(MarwenGladePlugin, SheetsAreIndependentAndCountedByTheHost) {
  THost host;
  TRef<IKELDFicha> a = host.NovaFicha();
  TRef<IKELDFicha> b = host.NovaFicha();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->_AddRef(), 2);
  a->_Release();
  TRef<IKELDFichaVisao> visao = a.Como<IKELDFichaVisao>();
  ASSERT_TRUE(visao);
  EXPECT_EQ(a->_AddRef(), 3);
  a->_Release();
  visao->SetTamanhoMaximo(10, 10);  // no view: nothing happens
}

TEST(MarwenGladePlugin, SavesLoadsAndNotifiesThroughTheInterfaces) {
  THost host;
  TRef<IKELDFicha> ficha = host.NovaFicha();
  auto vazio = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  ficha->SalvarFicha(vazio.get());
  EXPECT_EQ(vazio->Dados().size(), 74u);  // three blocks of name, 0, 0, -1

  // A saved sheet with one CaixadeTexto record: Nome = "Ana".
  std::vector<unsigned char> bytes = {12, 0, 0, 0};
  for (char c : std::string("CaixadeTexto")) bytes.push_back(static_cast<unsigned char>(c));
  const std::vector<unsigned char> resto = {1, 0, 0, 0, 4, 0, 0, 0, 'N', 'o', 'm', 'e', 0, 1, 1,
                                            0, 0, 0, 1, 3, 0, 0, 0, 'A', 'n', 'a', 0,   0, 0, 0};
  bytes.insert(bytes.end(), resto.begin(), resto.end());
  auto controller = TRef<THostVisaoController>::Emprestado(new THostVisaoController);
  ficha.Como<IKELDFichaVisao>()->SetFichaVisaoController(controller.get());
  ficha->SetFichaSomenteLeitura(true);
  ficha->CarregarFicha(TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(bytes)).get());
  EXPECT_EQ(controller->Notificacoes(), 1);
  auto salvo = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  ficha->SalvarFicha(salvo.get());
  EXPECT_GT(salvo->Dados().size(), vazio->Dados().size());
  ficha->LimparFicha();
  ficha.Como<IKELDFichaVisao>()->SetFichaVisaoController(nullptr);
}

TEST(MarwenGladePlugin, ADamagedSheetIsRefusedWithAClearError) {
  THost host;
  TRef<IKELDFicha> ficha = host.NovaFicha();
  const std::vector<unsigned char> bytes = {12,  0,   0,   0,   'C', 'a', 'i', 'x', 'a',
                                            'd', 'e', 'T', 'e', 'x', 't', 'o', 1,   0};
  try {
    host.Carregar(*ficha.get(), bytes);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("bloco 'CaixadeTexto'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("byte 16"), std::string::npos) << e.what();
  }
  ficha->LimparFicha();  // still usable
}

// A host that unloads the library after using it gets it unmapped: nothing the module did (a
// sheet saved and loaded on this thread) keeps it in memory.
TEST(MarwenGladePlugin, TheLibraryUnloadsAfterASheetWasSavedAndLoaded) {
  {
    THost host;
    TRef<IKELDFicha> ficha = host.NovaFicha();
    auto salvo = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    ficha->SalvarFicha(salvo.get());
    ficha->CarregarFicha(TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(salvo->Dados())).get());
  }
  EXPECT_FALSE(BibliotecaCarregada(KELD_MODULE_PATH));
}

}  // namespace
