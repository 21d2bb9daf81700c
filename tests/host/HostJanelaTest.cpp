#include "ArquivosDeTeste.h"
#include "DialogosRoteiro.h"
#include "FichaFalsa.h"
#include "HostAreaFicha.h"
#include "HostJanela.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using TResposta = THostDialogos::TResposta;

class HostJanelaTest : public ::testing::Test {
protected:
  void SetUp() override { Criar({"Falso"}); }
  void TearDown() override {
    FJanela.reset();
    EXPECT_EQ(TFichaFalsa::Vivas(), 0) << "every sheet is released with the window";
  }

  void Criar(std::initializer_list<const char*> nomes) {
    FJanela.reset();
    FPlugins.clear();
    std::vector<TRef<IKELDPluginFicha>> plugins;
    for (const char* nome : nomes) {
      FPlugins.push_back(TRef<TPluginFalso>::Emprestado(new TPluginFalso(nome)));
      plugins.push_back(TRef<IKELDPluginFicha>::Emprestado(FPlugins.back().get()));
    }
    auto dialogos = std::make_unique<TDialogosRoteiro>();
    FDialogos = dialogos.get();
    FJanela = std::make_unique<THostJanela>(std::move(plugins), std::move(dialogos));
    FJanela->show();
  }

  // A new character, edited so that it has unsaved changes when texto is given.
  TFichaFalsa* Nova(const QByteArray& texto = {}) {
    EXPECT_TRUE(FJanela->Novo());
    TFichaFalsa* falsa = FPlugins.front()->Ultima();
    if (!texto.isEmpty()) falsa->Editar(texto);
    return falsa;
  }
  TFichaFalsa* Aberta(const char* nome, const QByteArray& conteudo) {
    Escrever(Caminho(nome), conteudo);
    EXPECT_TRUE(FJanela->AbrirArquivo(Caminho(nome)));
    return FPlugins.front()->Ultima();
  }
  QString Caminho(const char* nome) const { return FPasta.filePath(nome); }
  QTabWidget* Abas() const { return FJanela->findChild<QTabWidget*>(); }
  QAction* Acao(const char* nome) const { return FJanela->findChild<QAction*>(nome); }
  static void Processar() { QApplication::processEvents(); }

  QTemporaryDir FPasta;
  std::vector<TRef<TPluginFalso>> FPlugins;
  TDialogosRoteiro* FDialogos = nullptr;
  std::unique_ptr<THostJanela> FJanela;
};

TEST_F(HostJanelaTest, EveryCharacterDocksIntoANativeWindowOfItsOwnThatHandsOnItsSize) {
  TFichaFalsa* a = Nova();
  TFichaFalsa* b = Nova();
  TFichaFalsa* c = Aberta("c.ficha", "Éowyn");
  ASSERT_EQ(FJanela->QuantidadeFichas(), 3);
  EXPECT_EQ(Abas()->tabText(0), "Sem título 1");
  EXPECT_EQ(Abas()->tabText(1), "Sem título 2");
  EXPECT_EQ(Abas()->tabText(2), "c.ficha");
  EXPECT_EQ(c->Texto(), "Éowyn");

  TFichaFalsa* falsas[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    THostAreaFicha* area = FJanela->Area(i);
    EXPECT_TRUE(area->testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(falsas[i]->AcopladaEm(), area->Handle());
  }
  EXPECT_NE(a->AcopladaEm(), b->AcopladaEm());

  Processar();
  EXPECT_EQ(c->TamanhoMaximo(), FJanela->AreaAtual()->size());
  FJanela->resize(FJanela->size() - QSize(120, 90));
  Processar();
  EXPECT_EQ(c->TamanhoMaximo(), FJanela->AreaAtual()->size());
}

// Closing a character asks only when it has unsaved changes, and each answer does what it says.
TEST_F(HostJanelaTest, ClosingAsksAboutUnsavedChangesAndHonoursTheAnswer) {
  struct TCaso {
    const char* Nome;
    bool Editada;
    bool ComArquivo;
    std::deque<TResposta> Respostas;
    std::deque<QString> Arquivos;
    bool FalharAoSalvar;
    bool Fecha;
    QByteArray NoDisco;  // the file's content afterwards
  };
  const TCaso casos[] = {
      {"unchanged", false, true, {}, {}, false, true, "antes"},
      {"cancel", true, true, {TResposta::Cancelar}, {}, false, false, "antes"},
      {"discard", true, true, {TResposta::Descartar}, {}, false, true, "antes"},
      {"save", true, true, {TResposta::Salvar}, {}, false, true, "depois"},
      {"save, no file yet, name dialog cancelled", true, false, {TResposta::Salvar}, {}, false, false, "antes"},
      {"save, no file yet, name given", true, false, {TResposta::Salvar}, {"f.ficha"}, false, true, "depois"},
      {"save fails", true, true, {TResposta::Salvar}, {}, true, false, "antes"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Criar({"Falso"});
    Escrever(Caminho("f.ficha"), "antes");
    TFichaFalsa* falsa = caso.ComArquivo ? Aberta("f.ficha", "antes") : Nova();
    if (caso.Editada) falsa->Editar("depois");
    falsa->Falhas().AoSalvar = caso.FalharAoSalvar;
    FDialogos->Respostas = caso.Respostas;
    for (const auto& a : caso.Arquivos) FDialogos->Arquivos.push_back(Caminho(a.toUtf8().constData()));

    EXPECT_EQ(FJanela->Fechar(), caso.Fecha);
    EXPECT_EQ(FDialogos->Perguntas.size(), caso.Editada ? 1 : 0);
    EXPECT_EQ(FJanela->QuantidadeFichas(), caso.Fecha ? 0 : 1);
    EXPECT_EQ(FDialogos->Erros.size(), caso.FalharAoSalvar ? 1u : 0u);
    EXPECT_EQ(Ler(Caminho("f.ficha")), caso.NoDisco);
  }
}

TEST_F(HostJanelaTest, QuittingAsksAboutEveryUnsavedCharacterAndClosesNoneOnCancel) {
  Nova("primeira");
  Nova();
  Nova("terceira");
  FDialogos->Respostas = {TResposta::Descartar, TResposta::Cancelar};
  EXPECT_FALSE(FJanela->close());
  EXPECT_EQ(FDialogos->Perguntas, (QStringList{"Sem título 1", "Sem título 3"}));
  EXPECT_EQ(FJanela->QuantidadeFichas(), 3);
  EXPECT_TRUE(FJanela->isVisible());

  FDialogos->Respostas = {TResposta::Descartar, TResposta::Descartar};
  EXPECT_TRUE(FJanela->close());
  EXPECT_EQ(FJanela->QuantidadeFichas(), 0);
  EXPECT_EQ(TFichaFalsa::Vivas(), 0);
}

// An error of the module is shown in a box, and no tab is left half made.
TEST_F(HostJanelaTest, ModuleErrorsAreShownAndLeaveNoBrokenTab) {
  struct TCaso {
    const char* Nome;
    std::function<void(TFalhasFalsas&)> Falha;
    bool Abrir;
    const char* Titulo;
    const char* Mensagem;
  };
  const TCaso casos[] = {
      {"plug-in makes no sheet", [](TFalhasFalsas& f) { f.AoCriar = true; }, false, "Erro ao criar a ficha", "não criou uma ficha"},
      {"docking fails", [](TFalhasFalsas& f) { f.AoAcoplar = true; }, false, "Erro ao criar a ficha", "não pôde ser acoplada"},
      {"loading fails", [](TFalhasFalsas& f) { f.AoCarregar = true; }, true, "Erro ao abrir a ficha", "recusou o arquivo"},
      {"non-standard error", [](TFalhasFalsas& f) { f.AoCarregar = f.NaoPadrao = true; }, true, "Erro ao abrir a ficha", "erro desconhecido"},
  };
  Escrever(Caminho("g.ficha"), "Gandalf");
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Criar({"Falso"});
    caso.Falha(FPlugins.front()->Falhas);
    EXPECT_FALSE(caso.Abrir ? FJanela->AbrirArquivo(Caminho("g.ficha")) : FJanela->Novo());
    ASSERT_EQ(FDialogos->Erros.size(), 1u);
    EXPECT_EQ(FDialogos->Erros[0].Titulo, caso.Titulo);
    EXPECT_NE(FDialogos->Erros[0].Mensagem.indexOf(QString::fromUtf8(caso.Mensagem)), -1) << qPrintable(FDialogos->Erros[0].Mensagem);
    EXPECT_EQ(FJanela->QuantidadeFichas(), 0);
    EXPECT_EQ(TFichaFalsa::Vivas(), 0);
  }
}

TEST_F(HostJanelaTest, ASizeTheModuleRefusesIsShownOnceAndTheCharacterStays) {
  TFichaFalsa* falsa = Nova();
  falsa->Falhas().AoDimensionar = true;
  for (int i = 0; i < 3; ++i) {
    FJanela->resize(FJanela->size() + QSize(10, 10));
    Processar();
  }
  ASSERT_EQ(FDialogos->Erros.size(), 1u);
  EXPECT_EQ(FDialogos->Erros[0].Titulo, "Erro ao redimensionar a ficha");
  EXPECT_EQ(FJanela->QuantidadeFichas(), 1);
}

TEST_F(HostJanelaTest, WithSeveralPluginsTheUserChoosesOne) {
  Criar({"Primeiro", "Segundo"});
  FDialogos->Escolhas = {1, -1};
  EXPECT_TRUE(FJanela->Novo());
  EXPECT_EQ(FDialogos->PluginsOferecidos,
            (QStringList{"Primeiro (Ficha de teste Primeiro)", "Segundo (Ficha de teste Segundo)"}));
  EXPECT_EQ(FPlugins[0]->Criadas(), 0);
  EXPECT_EQ(FPlugins[1]->Criadas(), 1);

  EXPECT_FALSE(FJanela->Novo()) << "the user cancelled the choice";
  EXPECT_EQ(FJanela->QuantidadeFichas(), 1);
  EXPECT_TRUE(FDialogos->Erros.empty());
}

TEST_F(HostJanelaTest, WithoutPluginsNewAndOpenAreOffAndSayWhy) {
  Criar({});
  EXPECT_FALSE(Acao("acaoNovo")->isEnabled());
  EXPECT_FALSE(Acao("acaoAbrir")->isEnabled());
  EXPECT_FALSE(Acao("acaoSalvar")->isEnabled());
  EXPECT_FALSE(FJanela->Novo());
  ASSERT_EQ(FDialogos->Erros.size(), 1u);
  EXPECT_NE(FDialogos->Erros[0].Mensagem.indexOf("nenhum plug-in"), -1);
}

TEST_F(HostJanelaTest, AFileOpenTwiceSharesOneTabAndSaveAsMovesTheCharacter) {
  TFichaFalsa* falsa = Aberta("h.ficha", "Frodo");
  EXPECT_TRUE(FJanela->AbrirArquivo(FPasta.path() + "/./h.ficha"));
  EXPECT_EQ(FJanela->QuantidadeFichas(), 1);
  EXPECT_EQ(FPlugins.front()->Criadas(), 1);

  falsa->Editar("Frodo Bolseiro");
  EXPECT_EQ(Abas()->tabText(0), "h.ficha*");
  FDialogos->Arquivos = {Caminho("i.ficha")};
  EXPECT_TRUE(FJanela->SalvarComo());
  EXPECT_EQ(FDialogos->Sugestoes, QStringList{Caminho("h.ficha")});
  EXPECT_EQ(Abas()->tabText(0), "i.ficha");
  EXPECT_EQ(Ler(Caminho("i.ficha")), "Frodo Bolseiro");
  EXPECT_EQ(Ler(Caminho("h.ficha")), "Frodo");

  FDialogos->Arquivos = {};
  EXPECT_FALSE(FJanela->SalvarComo()) << "the user cancelled the name";
  EXPECT_EQ(FJanela->AreaAtual()->Ficha().Arquivo(), Caminho("i.ficha"));

  // Saving over a file that another tab has open would let that tab undo this save later.
  Aberta("h.ficha", "Frodo");
  FPlugins.front()->Ultima()->Editar("Sam");
  FDialogos->Arquivos = {Caminho("i.ficha")};
  EXPECT_FALSE(FJanela->SalvarComo());
  ASSERT_EQ(FDialogos->Erros.size(), 1u);
  EXPECT_EQ(Ler(Caminho("i.ficha")), "Frodo Bolseiro");
}

TEST_F(HostJanelaTest, ReadOnlyActsOnTheCurrentCharacterAndTheToggleFollowsTabs) {
  TFichaFalsa* a = Nova();
  TFichaFalsa* b = Nova();
  QAction* travar = Acao("acaoSomenteLeitura");
  travar->trigger();  // on b, the current tab
  EXPECT_TRUE(b->SomenteLeitura());
  EXPECT_FALSE(a->SomenteLeitura());
  EXPECT_EQ(Abas()->tabText(1), "Sem título 2 [somente leitura]");

  Abas()->setCurrentIndex(0);
  EXPECT_FALSE(travar->isChecked());
  Abas()->setCurrentIndex(1);
  EXPECT_TRUE(travar->isChecked());
  travar->trigger();
  EXPECT_FALSE(b->SomenteLeitura());
  EXPECT_FALSE(FJanela->AreaAtual()->Ficha().Alterada());
}

}  // namespace
