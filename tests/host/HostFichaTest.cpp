/*
 * Exercises THostFicha, the host's side of one character, against a fake plug-in. Each test
 * creates a character from the fixture's plug-in and reaches the fake sheet behind it through
 * Ultima(), which lets it edit as the user, inject failures and look at what the host passed on.
 * Covered are the unsaved mark, locking, saving and opening with their failures, docking and
 * sizes, the release of the sheet, and the decoding of the module's texts. Files live in a
 * temporary folder whose whole content is compared, so a stray file fails a test.
 */
#include "ArquivosDeTeste.h"
#include "FichaFalsa.h"
#include "HostFicha.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HostFichaTest : public ::testing::Test {
protected:
  // The sheet made here is the one FPlugin->Ultima() returns until the next call, so fetch it
  // right after creating the character.
  std::unique_ptr<THostFicha> NovaFicha() { return std::make_unique<THostFicha>(FPlugin.get(), "Sem título 1"); }
  QString Caminho(const char* nome) const { return FPasta.filePath(nome); }

  TRef<TPluginFalso> FPlugin = TRef<TPluginFalso>::Emprestado(new TPluginFalso("Falso"));
  QTemporaryDir FPasta;
};

TEST_F(HostFichaTest, OnlyTheUsersEditsMarkTheCharacterChanged) {
  Escrever(Caminho("a.ficha"), "Lúthien");
  auto ficha = NovaFicha();
  int mudancas = 0;
  QObject::connect(ficha.get(), &THostFicha::EstadoMudou, [&] { ++mudancas; });
  TFichaFalsa* falsa = FPlugin->Ultima();

  // Loading, locking and unlocking make the module notify (records inserted, edits cancelled).
  ficha->Abrir(Caminho("a.ficha"));
  ficha->SetSomenteLeitura(true);
  ficha->SetSomenteLeitura(false);
  EXPECT_FALSE(ficha->Alterada());
  EXPECT_EQ(falsa->Texto(), "Lúthien");

  // Loading and locking may have signalled any number of times; only the difference from here on
  // is checked.
  const int antes = mudancas;
  ASSERT_TRUE(falsa->Editar("Beren"));
  EXPECT_TRUE(ficha->Alterada());
  EXPECT_EQ(mudancas, antes + 1);
  falsa->Editar("Beren e Lúthien");
  EXPECT_EQ(mudancas, antes + 1) << "a second edit changes no state";

  ficha->Salvar(Caminho("a.ficha"));
  EXPECT_FALSE(ficha->Alterada());
  EXPECT_EQ(Ler(Caminho("a.ficha")), "Beren e Lúthien");
}

TEST_F(HostFichaTest, LockingKeepsWhatTheUserWasTypingAndThenRefusesEdits) {
  auto ficha = NovaFicha();
  TFichaFalsa* falsa = FPlugin->Ultima();
  // Typed before the lock: locking must neither discard this text nor count it as saved.
  falsa->Editar("digitado antes de travar");
  ficha->SetSomenteLeitura(true);
  EXPECT_TRUE(falsa->SomenteLeitura());
  EXPECT_TRUE(ficha->SomenteLeitura());
  EXPECT_FALSE(falsa->Editar("recusado"));
  EXPECT_TRUE(ficha->Alterada()) << "the typing is still unsaved";

  ficha->Salvar(Caminho("b.ficha"));
  EXPECT_EQ(Ler(Caminho("b.ficha")), "digitado antes de travar");
}

TEST_F(HostFichaTest, SavingWritesTheModulesBytesAndLeavesNoTemporaryFile) {
  auto ficha = NovaFicha();
  FPlugin->Ultima()->Editar("primeira");
  ficha->Salvar(Caminho("c.ficha"));
  // The second save meets an existing file, so this covers replacing as well as creating.
  FPlugin->Ultima()->Editar("segunda, mais longa que a primeira");
  ficha->Salvar(Caminho("c.ficha"));
  EXPECT_EQ(Ler(Caminho("c.ficha")), "segunda, mais longa que a primeira");
  EXPECT_EQ(Conteudo(FPasta.path()), QStringList{"c.ficha"});
  EXPECT_EQ(ficha->Arquivo(), Caminho("c.ficha"));
  EXPECT_EQ(ficha->Titulo(), "c.ficha");
}

// Every way a save can fail leaves the previous file byte for byte, no stray file beside it, and
// the character still unsaved and bound to its old file.
TEST_F(HostFichaTest, AFailedSaveNeverTouchesThePreviousFile) {
  struct TCaso {
    const char* Nome;
    // Runs after the file was opened and edited, so the injected failure strikes the save alone.
    std::function<void(TFichaFalsa&)> Preparar;
    const char* Destino;  // relative to the folder
    bool ErroDoHost;      // an EFichaHost rather than the module's own error
  };
  // The first two cases aim at the existing file itself, where a save that wrote in place would
  // destroy the old content. In the last two the module works and the destination is at fault.
  const TCaso casos[] = {
      {"module fails halfway", [](TFichaFalsa& f) { f.Falhas().AoSalvar = true; }, "velho.ficha", false},
      {"module throws a non-standard error", [](TFichaFalsa& f) { f.Falhas().AoSalvar = f.Falhas().NaoPadrao = true; }, "velho.ficha", false},
      {"folder does not exist", [](TFichaFalsa&) {}, "nao/existe.ficha", true},
      {"target is a folder", [](TFichaFalsa&) {}, "pasta", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    QTemporaryDir pasta;
    Escrever(pasta.filePath("velho.ficha"), "o conteúdo de antes");
    QDir(pasta.path()).mkdir("pasta");
    auto ficha = NovaFicha();
    ficha->Abrir(pasta.filePath("velho.ficha"));
    FPlugin->Ultima()->Editar("um conteúdo novo e bem maior que o de antes");
    caso.Preparar(*FPlugin->Ultima());

    bool erroDoHost = false, falhou = false;
    try {
      ficha->Salvar(pasta.filePath(caso.Destino));
    } catch (const EFichaHost& e) {
      // Must come before the catch-all: the host's own error names the destination, while the
      // module's error passes through and may not even derive from std::exception.
      falhou = erroDoHost = true;
      EXPECT_NE(QString::fromUtf8(e.what()).indexOf(caso.Destino), -1) << e.what();
    } catch (...) {
      falhou = true;
    }
    EXPECT_TRUE(falhou);
    EXPECT_EQ(erroDoHost, caso.ErroDoHost);
    EXPECT_EQ(Ler(pasta.filePath("velho.ficha")), "o conteúdo de antes");
    EXPECT_EQ(Conteudo(pasta.path()), (QStringList{"pasta", "velho.ficha"}));
    EXPECT_TRUE(ficha->Alterada());
    EXPECT_EQ(ficha->Arquivo(), pasta.filePath("velho.ficha"));
  }
}

TEST_F(HostFichaTest, OpeningWhatIsNoCharacterFileIsReportedAndChangesNothing) {
  QDir(FPasta.path()).mkdir("pasta");
  // The marker at the start makes the fake sheet refuse to load.
  Escrever(Caminho("recusado.ficha"), "#erro-carregar e mais nada");
  for (const char* nome : {"nao-existe.ficha", "pasta"}) {
    auto ficha = NovaFicha();
    try {
      ficha->Abrir(Caminho(nome));
      ADD_FAILURE() << nome << " opened";
    } catch (const EFichaHost& e) {
      EXPECT_NE(QString::fromUtf8(e.what()).indexOf(Caminho(nome)), -1) << e.what();
    }
    // A failed opening must not bind the character to the file, or a later save would go there.
    EXPECT_TRUE(ficha->Arquivo().isEmpty());
  }
  auto ficha = NovaFicha();
  EXPECT_THROW(ficha->Abrir(Caminho("recusado.ficha")), std::runtime_error);
  EXPECT_EQ(Ler(Caminho("recusado.ficha")), "#erro-carregar e mais nada");
}

TEST_F(HostFichaTest, ClosingFreesTheViewDetachesTheControllerAndReleasesTheSheet) {
  auto ficha = NovaFicha();
  ficha->Acoplar(4242);
  ficha->SetTamanhoMaximo(800, 600);
  // Holds a reference of its own, so the sheet can still be inspected after the host has let go of
  // it.
  auto falsa = TRef<TFichaFalsa>::Emprestado(FPlugin->Ultima());  // outlives the host's character
  EXPECT_EQ(falsa->AcopladaEm(), 4242u);
  EXPECT_EQ(falsa->TamanhoMaximo(), QSize(800, 600));
  ASSERT_NE(falsa->Controller(), nullptr);

  ficha.reset();
  EXPECT_EQ(falsa->AcopladaEm(), 0u);
  EXPECT_EQ(falsa->Controller(), nullptr);
  // The one reference left is falsa's: the host gave back all of its own.
  EXPECT_EQ(falsa->RefCount(), 1);
  falsa.Reset();
  EXPECT_EQ(TFichaFalsa::Vivas(), 0);
}

TEST_F(HostFichaTest, SizesWaitForTheDockAndAPluginWithoutSheetsIsReported) {
  auto ficha = NovaFicha();
  ficha->SetTamanhoMaximo(300, 200);
  // A size set before Acoplar does not reach the sheet; the default QSize() shows that nothing was
  // passed on.
  EXPECT_EQ(FPlugin->Ultima()->TamanhoMaximo(), QSize()) << "no view yet";
  ficha.reset();

  // Makes the plug-in deliver no sheet, which the constructor of THostFicha must turn into an
  // exception.
  FPlugin->Falhas.AoCriar = true;
  EXPECT_THROW(NovaFicha(), EFichaHost);
}

// The host's own texts name what the user knows: the plug-in by its name in Windows-1252, a file
// by all of its name (a backslash is an ordinary character in a Linux file name).
TEST_F(HostFichaTest, TextsNameThePluginAndTheFileAsTheyAre) {
  auto ficha = NovaFicha();
  // The literal holds a single backslash; if it were taken as a separator, the name would shrink
  // to "Frodo.ficha".
  ficha->Salvar(Caminho("Bilbo\\Frodo.ficha"));
  EXPECT_EQ(ficha->NomeDoArquivo(), "Bilbo\\Frodo.ficha");

  // 0xC9 is É in Windows-1252; as UTF-8 this byte sequence would be invalid.
  auto epico = TRef<TPluginFalso>::Emprestado(new TPluginFalso("Ficha \xC9pica"));
  epico->Falhas.AoCriar = true;
  try {
    THostFicha semFicha(epico.get(), "Sem título 1");
    ADD_FAILURE() << "a plug-in that makes no sheet was accepted";
  } catch (const EFichaHost& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("O plug-in \"Ficha Épica\" não criou uma ficha."));
  }
}

TEST(TextoDoModulo, ReadsWindows1252) {
  EXPECT_EQ(TextoDoModulo("Marwen Glade"), "Marwen Glade");
  // The literal is split after \x93 because "a" is a hexadecimal digit and would be taken into the
  // escape. The bytes 0x80, 0x93 and 0x94 are the euro sign and curly quotes in Windows-1252 but
  // control characters in Latin-1, so they tell the two apart.
  EXPECT_EQ(TextoDoModulo("Ficha \xC9pica \x80 \x93" "a\x94"), QString::fromUtf8("Ficha Épica € “a”"));
  EXPECT_EQ(TextoDoModulo(nullptr), "");
}

}  // namespace
