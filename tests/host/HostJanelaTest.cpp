/*
 * Drives the whole host window with fake plug-ins and scripted dialogs. Criar builds a window that
 * owns its dialogs and shares the plug-ins with the fixture; a test queues the user's answers,
 * calls the window's commands or triggers its actions, then compares tabs, files on disk, recorded
 * questions and errors, and the state of the fake sheets. Answers must be queued before the
 * command that asks for them, since an empty queue means cancel. Every test ends by destroying the
 * window and checking that no fake sheet is left alive.
 */
#include "ArquivosDeTeste.h"
#include "DialogosRoteiro.h"
#include "FichaFalsa.h"
#include "FormatoFicha.h"
#include "HostAreaFicha.h"
#include "HostJanela.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using TResposta = THostDialogos::TResposta;

// A saved sheet whose CaixadeTexto holds one record with Nome = nome (ASCII) and nothing else.
inline QByteArray FichaComNome(const QByteArray& nome) {
  // One block with one column and one record is enough for the host to find a character's name in
  // the bytes.
  TBlocoSalvo bloco;
  bloco.Nome = "CaixadeTexto";
  bloco.Campos = {{"Nome", 256}};
  bloco.Registros = {{TValorSalvo{1, nome}}};
  bloco.NumeroRegistro = 0;
  return EscreverFicha({bloco});
}

class HostJanelaTest : public ::testing::Test {
protected:
  void SetUp() override { Criar({"Falso"}); }
  void TearDown() override {
    // The window goes first, since the count below is only meaningful once its characters are
    // gone. The plug-ins are still held by FPlugins at this point.
    FJanela.reset();
    EXPECT_EQ(TFichaFalsa::Vivas(), 0) << "every sheet is released with the window";
  }

  // Can be called again within a test to start over: the old window is destroyed before its
  // plug-ins are dropped, and dialogs, answers and failure switches begin afresh. Pointers to
  // sheets or dialogs taken before the call are invalid after it.
  void Criar(std::initializer_list<const char*> nomes, std::unique_ptr<THostPreferencias> preferencias = nullptr) {
    FJanela.reset();
    FPlugins.clear();
    std::vector<TRef<IKELDPluginFicha>> plugins;
    for (const char* nome : nomes) {
      FPlugins.push_back(TRef<TPluginFalso>::Emprestado(new TPluginFalso(nome)));
      // A second reference to the same object: the window uses the plug-in while the fixture keeps
      // access to the fake behind it.
      plugins.push_back(TRef<IKELDPluginFicha>::Emprestado(FPlugins.back().get()));
    }
    auto dialogos = std::make_unique<TDialogosRoteiro>();
    // Taken before the move; the window owns the dialogs from then on, so this pointer is valid
    // only as long as FJanela lives.
    FDialogos = dialogos.get();
    FJanela = std::make_unique<THostJanela>(std::move(plugins), std::move(dialogos), std::move(preferencias));
    FJanela->show();
  }

  // A new character, edited so that it has unsaved changes when texto is given.
  TFichaFalsa* Nova(const QByteArray& texto = {}) {
    EXPECT_TRUE(FJanela->Novo());
    // Looks at the first plug-in only, so this helper suits windows where new characters come from
    // that one.
    TFichaFalsa* falsa = FPlugins.front()->Ultima();
    if (!texto.isEmpty()) falsa->Editar(texto);
    return falsa;
  }
  // Writes the file before opening it, replacing whatever the file held.
  TFichaFalsa* Aberta(const char* nome, const QByteArray& conteudo) {
    Escrever(Caminho(nome), conteudo);
    EXPECT_TRUE(FJanela->AbrirArquivo(Caminho(nome)));
    return FPlugins.front()->Ultima();
  }
  QString Caminho(const char* nome) const { return FPasta.filePath(nome); }
  QTabWidget* Abas() const { return FJanela->findChild<QTabWidget*>(); }
  QAction* Acao(const char* nome) const { return FJanela->findChild<QAction*>(nome); }
  // Resizing reaches the sheets through Qt's events, so a test lets the pending ones run before it
  // compares sizes.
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
  // The provisional numbers count new characters; an opened file without a readable name shows its
  // file name instead.
  EXPECT_EQ(Abas()->tabText(0), "Sem título 1");
  EXPECT_EQ(Abas()->tabText(1), "Sem título 2");
  EXPECT_EQ(Abas()->tabText(2), "c.ficha");
  EXPECT_EQ(c->Texto(), "Éowyn");

  TFichaFalsa* falsas[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    THostAreaFicha* area = FJanela->Area(i);
    // The module receives a window handle, so each area needs a native window of its own rather
    // than a share of its parent's.
    EXPECT_TRUE(area->testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(falsas[i]->AcopladaEm(), area->Handle());
  }
  EXPECT_NE(a->AcopladaEm(), b->AcopladaEm());

  Processar();
  // Only the current tab is compared; c is current because it was opened last.
  EXPECT_EQ(c->TamanhoMaximo(), FJanela->AreaAtual()->size());
  // Shrinking by 120 x 90 shows that later sizes are handed on too, not just the first.
  FJanela->resize(FJanela->size() - QSize(120, 90));
  Processar();
  EXPECT_EQ(c->TamanhoMaximo(), FJanela->AreaAtual()->size());
}

// Closing a character asks only when it has unsaved changes, and each answer does what it says.
TEST_F(HostJanelaTest, ClosingAsksAboutUnsavedChangesAndHonoursTheAnswer) {
  // The script and the outcome of one closing: Respostas answers the question about saving,
  // Arquivos the file dialog that follows when the character has no file, and Fecha is both the
  // expected result and whether the tab goes away.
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
  // Any step that does not finish keeps the character open. In the fifth case the answer is to
  // save, but the empty Arquivos queue cancels the name dialog, so nothing is written and Fechar
  // returns false.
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
    // A new window for each case, so that no question, error or unsaved character carries over.
    Criar({"Falso"});
    Escrever(Caminho("f.ficha"), "antes");
    TFichaFalsa* falsa = caso.ComArquivo ? Aberta("f.ficha", "antes") : Nova();
    if (caso.Editada) falsa->Editar("depois");
    falsa->Falhas().AoSalvar = caso.FalharAoSalvar;
    FDialogos->Respostas = caso.Respostas;
    // The table holds bare names because the temporary folder is known only at run time.
    for (const auto& a : caso.Arquivos) FDialogos->Arquivos.push_back(Caminho(a.toUtf8().constData()));

    EXPECT_EQ(FJanela->Fechar(), caso.Fecha);
    EXPECT_EQ(FDialogos->Perguntas.size(), caso.Editada ? 1 : 0);
    EXPECT_EQ(FJanela->QuantidadeFichas(), caso.Fecha ? 0 : 1);
    EXPECT_EQ(FDialogos->Erros.size(), caso.FalharAoSalvar ? 1u : 0u);
    EXPECT_EQ(Ler(Caminho("f.ficha")), caso.NoDisco);
  }
}

// Several unsaved characters: one question for all of them, and each answer does what it says.
TEST_F(HostJanelaTest, QuittingWithSeveralUnsavedCharactersAsksOnceForAll) {
  // Three characters, two of them unsaved: the one opened from a.ficha and "Sem título 2". The
  // unedited "Sem título 1" must not appear in the question.
  Aberta("a.ficha", "antes")->Editar(FichaComNome("Aelin"));
  Nova();
  Nova("nova");
  FDialogos->Respostas = {TResposta::Cancelar};
  // close() returns false when the window refuses to close, which is how a cancelled question
  // shows here.
  EXPECT_FALSE(FJanela->close());
  EXPECT_EQ(FDialogos->Perguntas, QStringList{"Aelin (a.ficha) + Sem título 2"}) << "the name typed, beside its file";
  EXPECT_EQ(FJanela->QuantidadeFichas(), 3);
  EXPECT_TRUE(FJanela->isVisible());

  // Saving all: the character without a file asks for one; cancelling that closes none.
  FDialogos->Respostas = {TResposta::Salvar};
  EXPECT_FALSE(FJanela->close());
  // Saving is not undone by the cancel that follows: a.ficha was already written when the next
  // character asked for a name.
  EXPECT_EQ(Ler(Caminho("a.ficha")), FichaComNome("Aelin"));
  EXPECT_EQ(FJanela->QuantidadeFichas(), 3);

  // The attempt before saved a.ficha, so only the character without a file is still unsaved, and
  // this time it gets a name.
  FDialogos->Respostas = {TResposta::Salvar};
  FDialogos->Arquivos = {Caminho("nova.ficha")};
  EXPECT_TRUE(FJanela->close());
  EXPECT_EQ(Ler(Caminho("nova.ficha")), "nova");
  EXPECT_EQ(TFichaFalsa::Vivas(), 0);

  Criar({"Falso"});
  Nova("um");
  Nova("dois");
  FDialogos->Respostas = {TResposta::Descartar};
  EXPECT_TRUE(FJanela->close());
  EXPECT_EQ(FDialogos->Perguntas.size(), 1);
  EXPECT_EQ(TFichaFalsa::Vivas(), 0);

  Criar({"Falso"});
  Nova("só uma");
  Nova();
  FDialogos->Respostas = {TResposta::Descartar};
  EXPECT_TRUE(FJanela->close());
  EXPECT_EQ(FDialogos->Perguntas, QStringList{"Sem título 1"}) << "one unsaved character: the question of one";
}

// A file that holds nothing of a sheet is refused in words; of a damaged sheet the user may open
// what was read before the damage, read-only and tied to no file.
TEST_F(HostJanelaTest, OpeningWhatIsNoSheetSaysSoAndADamagedSheetOffersWhatCouldBeRead) {
  const QByteArray sa = FichaComNome("Aelin");
  // The sound sheet takes 48 bytes and the 14 appended ones bring the file to 62, which gives the
  // "byte 48 de 62" expected below.
  const QByteArray danificada = sa + "#erro-carregar";
  struct TCaso {
    const char* Nome;
    QByteArray Conteudo;
    bool Recusar;  // the module refuses every file
    std::deque<bool> Abrir;
    const char* Erro;      // the error shown, or null
    const char* Pergunta;  // the question asked, or null
    bool Abre;
  };
  // The picture and the sound sheet are both refused by the module, yet the messages differ: where
  // the bytes read as a sheet the module's own error is shown, where nothing can be read the host
  // says that the file is no sheet. An empty file is reported as such without any failure being
  // injected.
  const TCaso casos[] = {
      {"empty", "", false, {}, "\"x.ficha\" não parece ser uma ficha salva: o arquivo está vazio.", nullptr, false},
      {"a picture",
       QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"),
       true,
       {},
       "\"x.ficha\" não parece ser uma ficha salva: nada nele pôde ser lido como ficha.",
       nullptr,
       false},
      {"a sound sheet the module refuses", sa, true, {}, "recusou o arquivo", nullptr, false},
      {"damaged, given up", danificada, false, {false}, nullptr, "o dano começa no byte 48 de 62.", false},
      {"damaged, opened", danificada, false, {true}, nullptr, "o dano começa no byte 48 de 62.", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Criar({"Falso"});
    // Set on the plug-in rather than on a sheet, because the sheet is only created inside
    // AbrirArquivo.
    FPlugins.front()->Falhas.AoCarregar = caso.Recusar;
    FDialogos->AbrirDanificadas = caso.Abrir;
    Escrever(Caminho("x.ficha"), caso.Conteudo);

    EXPECT_EQ(FJanela->AbrirArquivo(Caminho("x.ficha")), caso.Abre);
    // ASSERT, since the lines below index the first error and would read past an empty list.
    ASSERT_EQ(FDialogos->Erros.size(), caso.Erro ? 1u : 0u);
    if (caso.Erro) {
      EXPECT_NE(FDialogos->Erros[0].Mensagem.indexOf(QString::fromUtf8(caso.Erro)), -1)
          << qPrintable(FDialogos->Erros[0].Mensagem);
    }
    ASSERT_EQ(FDialogos->PerguntasDeDano.size(), caso.Pergunta ? 1 : 0);
    if (caso.Pergunta) {
      EXPECT_NE(FDialogos->PerguntasDeDano[0].indexOf(QString::fromUtf8(caso.Pergunta)), -1)
          << qPrintable(FDialogos->PerguntasDeDano[0]);
    }
    EXPECT_EQ(FJanela->QuantidadeFichas(), caso.Abre ? 1 : 0);
    // Checked for every case: opening, refused or not, must leave the file as it was.
    EXPECT_EQ(Ler(Caminho("x.ficha")), caso.Conteudo);
    // What follows describes an open character, and there is none in the other cases.
    if (!caso.Abre) continue;
    const THostFicha& ficha = FJanela->AreaAtual()->Ficha();
    EXPECT_EQ(FPlugins.front()->Ultima()->Texto(), sa) << "the module got what was read before the damage";
    EXPECT_TRUE(ficha.SomenteLeitura());
    EXPECT_TRUE(ficha.Arquivo().isEmpty()) << "a save must not replace the damaged file by its beginning";
    EXPECT_FALSE(ficha.Alterada());
    EXPECT_EQ(Abas()->tabText(0), "Aelin [somente leitura]");
  }
}

// The tab and the save dialog take the character's name from the bytes the module saved; the
// dialog starts in the folder of the last file, and files opened or saved are remembered.
TEST_F(HostJanelaTest, TheCharactersNameNamesItsTabAndItsSuggestedFileInTheLastFolder) {
  // A subfolder, so that the folder of the last file differs from the temporary folder itself.
  ASSERT_TRUE(QDir(FPasta.path()).mkdir("grupo"));
  Escrever(Caminho("grupo/a.ficha"), FichaComNome("Aelin"));
  ASSERT_TRUE(FJanela->AbrirArquivo(Caminho("grupo/a.ficha")));
  EXPECT_EQ(Abas()->tabText(0), "Aelin");
  EXPECT_EQ(FJanela->windowTitle(), "Aelin (a.ficha)[*] - keld-host");

  TFichaFalsa* nova = Nova();
  // The name holds characters that do not suit a file name, to tell the tab's text from the
  // suggested one.
  nova->Editar(FichaComNome("Bo/rin: o Velho."));
  FDialogos->Arquivos = {Caminho("b.ficha")};
  EXPECT_TRUE(FJanela->Salvar());
  // The slash and the colon each become "_", the final dot is dropped and the extension added:
  // "Bo/rin: o Velho." gives "Bo_rin_ o Velho.ficha". The tab keeps the name unchanged.
  EXPECT_EQ(FDialogos->Sugestoes, QStringList{Caminho("grupo/Bo_rin_ o Velho.ficha")});
  EXPECT_EQ(Abas()->tabText(1), "Bo/rin: o Velho.");
  EXPECT_EQ(FJanela->Preferencias().Recentes(), (QStringList{Caminho("b.ficha"), Caminho("grupo/a.ficha")}));

  FDialogos->Sugestoes.clear();
  Nova();
  FDialogos->Arquivos = {};
  EXPECT_FALSE(FJanela->SalvarComo());
  // The save of b.ficha moved the last folder from grupo to the temporary folder, and the
  // suggestion follows it.
  EXPECT_EQ(FDialogos->Sugestoes, QStringList{Caminho("Sem título 2.ficha")}) << "no name: the provisional one";
}

// What the window remembers outlives it: a window over the same settings lists the files opened
// before, newest first, opens them from the menu, and has the size the last one was left at.
TEST_F(HostJanelaTest, RecentFilesAndTheWindowsSizeAreRememberedBetweenRuns) {
  const QString configuracao = Caminho("keld-host.conf");
  // Each window takes ownership of its preferences, so every call makes a new object over the same
  // settings file.
  auto preferencias = [&] {
    return std::make_unique<THostPreferencias>(std::make_unique<QSettings>(configuracao, QSettings::IniFormat));
  };
  Criar({"Falso"}, preferencias());
  Aberta("a.ficha", FichaComNome("Aelin"));
  Aberta("b.ficha", FichaComNome("Borin"));
  FJanela->resize(700, 500);
  ASSERT_TRUE(FJanela->close());

  Criar({"Falso"}, preferencias());
  EXPECT_EQ(FJanela->size(), QSize(700, 500));
  const QList<QAction*> recentes = FJanela->findChild<QMenu*>("menuRecentes")->actions();
  ASSERT_EQ(recentes.size(), 2);
  // The ampersand makes the number the entry's keyboard shortcut; b.ficha comes first because it
  // was opened last.
  EXPECT_EQ(recentes[0]->text(), "&1 b.ficha");
  EXPECT_EQ(recentes[1]->text(), "&2 a.ficha");
  recentes[1]->trigger();
  ASSERT_EQ(FJanela->QuantidadeFichas(), 1);
  EXPECT_EQ(Abas()->tabText(0), "Aelin");
  // Opening a.ficha again moves it to the front instead of listing it twice.
  EXPECT_EQ(FJanela->Preferencias().Recentes(), (QStringList{Caminho("a.ficha"), Caminho("b.ficha")}));
}

// Export and import speak keld-ficha's JSON form; an import resolves a relative portrait
// against the JSON file's folder, as keld-ficha build does, and counts as unsaved.
TEST_F(HostJanelaTest, ExportAndImportJsonAsKeldFichaDoes) {
  Escrever(Caminho("a.ficha"), FichaComNome("Aelin"));
  ASSERT_TRUE(FJanela->AbrirArquivo(Caminho("a.ficha")));
  // Opening and saving dialogs draw from the same queue, so names must be queued in the order the
  // commands ask for them.
  FDialogos->Arquivos = {Caminho("a.json")};
  ASSERT_TRUE(FJanela->ExportarJson());
  EXPECT_EQ(FDialogos->Sugestoes, QStringList{Caminho("Aelin.json")});
  // The expected text is made from the same bytes by the format functions, so the export may add
  // or lose nothing.
  EXPECT_EQ(Ler(Caminho("a.json")), EscreverJson(LerFicha(FichaComNome("Aelin"))));

  ASSERT_TRUE(QDir(FPasta.path()).mkdir("fotos"));
  QByteArray json = Ler(Caminho("a.json"));
  // Turns the exported name into a portrait with a relative path, which avoids writing a whole
  // JSON document by hand. The file goes into fotos, so a path resolved against any other folder
  // would give a different URL.
  json.replace("\"Nome\"", "\"Foto\"").replace("\"Aelin\"", "\"retrato.png\"");
  Escrever(Caminho("fotos/b.json"), json);
  FDialogos->Arquivos = {Caminho("fotos/b.json")};
  ASSERT_TRUE(FJanela->ImportarJson());
  EXPECT_EQ(FJanela->QuantidadeFichas(), 2);
  // An import has no character file behind it: it counts as unsaved and a save must ask for a
  // name.
  EXPECT_TRUE(FJanela->AreaAtual()->Ficha().Alterada());
  EXPECT_TRUE(FJanela->AreaAtual()->Ficha().Arquivo().isEmpty());
  const QByteArray url = QUrl::fromLocalFile(Caminho("fotos/retrato.png")).toEncoded();
  EXPECT_NE(FPlugins.front()->Ultima()->Texto().indexOf(url), -1) << FPlugins.front()->Ultima()->Texto().toStdString();

  // Valid JSON with a wrong value: the field has type 3, which takes an integer, and the record
  // holds a text. The message must lead the user to the spot by data set, record (counted from 1)
  // and field.
  Escrever(Caminho("ruim.json"),
           "{\"datasets\": [{\"name\": \"X\", \"fields\": [{\"name\": \"A\", \"tag\": 3}], "
           "\"records\": [[\"trinta\"]]}]}");
  FDialogos->Arquivos = {Caminho("ruim.json")};
  EXPECT_FALSE(FJanela->ImportarJson());
  ASSERT_EQ(FDialogos->Erros.size(), 1u);
  EXPECT_EQ(FDialogos->Erros[0].Mensagem, "\"" + Caminho("ruim.json") +
                                              "\": conjunto de dados \"X\", registro 1, campo \"A\": \"trinta\" não "
                                              "serve: o tipo 3 pede um número inteiro de -2147483648 a 2147483647");
  // Still the two characters from before: the refused import opened no tab.
  EXPECT_EQ(FJanela->QuantidadeFichas(), 2);
}

// An error of the module is shown in a box, and no tab is left half made.
TEST_F(HostJanelaTest, ModuleErrorsAreShownAndLeaveNoBrokenTab) {
  struct TCaso {
    const char* Nome;
    std::function<void(TFalhasFalsas&)> Falha;
    // Chooses the command under test: true opens g.ficha, false creates a new character. Loading
    // failures can only show in the first.
    bool Abrir;
    const char* Titulo;
    const char* Mensagem;
  };
  // AoCriar, AoAcoplar and AoCarregar choose the step that fails. NaoPadrao and SemMemoria change
  // the kind of error thrown there, so they are set together with a step.
  const TCaso casos[] = {
      {"plug-in makes no sheet", [](TFalhasFalsas& f) { f.AoCriar = true; }, false, "Erro ao criar a ficha",
       "não criou uma ficha"},
      {"docking fails", [](TFalhasFalsas& f) { f.AoAcoplar = true; }, false, "Erro ao criar a ficha",
       "não pôde ser acoplada"},
      {"loading fails", [](TFalhasFalsas& f) { f.AoCarregar = true; }, true, "Erro ao abrir a ficha",
       "recusou o arquivo"},
      {"non-standard error", [](TFalhasFalsas& f) { f.AoCarregar = f.NaoPadrao = true; }, true, "Erro ao abrir a ficha",
       "erro desconhecido"},
      {"out of memory", [](TFalhasFalsas& f) { f.AoCarregar = f.SemMemoria = true; }, true, "Erro ao abrir a ficha",
       "não há memória suficiente"},
  };
  Escrever(Caminho("g.ficha"), FichaComNome("Gandalf"));  // sound bytes: the module's own refusal shows
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Criar({"Falso"});
    // The switches belong to the plug-in and must be set after Criar, which replaces it.
    caso.Falha(FPlugins.front()->Falhas);
    EXPECT_FALSE(caso.Abrir ? FJanela->AbrirArquivo(Caminho("g.ficha")) : FJanela->Novo());
    ASSERT_EQ(FDialogos->Erros.size(), 1u);
    EXPECT_EQ(FDialogos->Erros[0].Titulo, caso.Titulo);
    EXPECT_NE(FDialogos->Erros[0].Mensagem.indexOf(QString::fromUtf8(caso.Mensagem)), -1)
        << qPrintable(FDialogos->Erros[0].Mensagem);
    EXPECT_EQ(FJanela->QuantidadeFichas(), 0);
    // The window is still open here, so a sheet whose docking or loading failed must be released
    // at once and not only when the window goes.
    EXPECT_EQ(TFichaFalsa::Vivas(), 0);
  }
}

TEST_F(HostJanelaTest, ASizeTheModuleRefusesIsShownOnceAndTheCharacterStays) {
  TFichaFalsa* falsa = Nova();
  // Set after the character was created, so docking succeeds and only later sizes are refused.
  falsa->Falhas().AoDimensionar = true;
  for (int i = 0; i < 3; ++i) {
    FJanela->resize(FJanela->size() + QSize(10, 10));
    Processar();
  }
  // Three refused sizes, one message: otherwise dragging the window's edge would open a box at
  // every step.
  ASSERT_EQ(FDialogos->Erros.size(), 1u);
  EXPECT_EQ(FDialogos->Erros[0].Titulo, "Erro ao redimensionar a ficha");
  EXPECT_EQ(FJanela->QuantidadeFichas(), 1);
}

TEST_F(HostJanelaTest, WithSeveralPluginsTheUserChoosesOne) {
  Criar({"Primeiro", "Segundo"});
  // Choices are indexes from zero: 1 takes "Segundo" for the first call, and -1 cancels the
  // second.
  FDialogos->Escolhas = {1, -1};
  EXPECT_TRUE(FJanela->Novo());
  EXPECT_EQ(FDialogos->PluginsOferecidos,
            (QStringList{"Primeiro (Ficha de teste Primeiro)", "Segundo (Ficha de teste Segundo)"}));
  EXPECT_EQ(FPlugins[0]->Criadas(), 0);
  EXPECT_EQ(FPlugins[1]->Criadas(), 1);

  EXPECT_FALSE(FJanela->Novo()) << "the user cancelled the choice";
  EXPECT_EQ(FJanela->QuantidadeFichas(), 1);
  // Cancelling is the user's decision and must not be reported as an error.
  EXPECT_TRUE(FDialogos->Erros.empty());
}

TEST_F(HostJanelaTest, WithoutPluginsNewAndOpenAreOffAndSayWhy) {
  Criar({});
  EXPECT_FALSE(Acao("acaoNovo")->isEnabled());
  EXPECT_FALSE(Acao("acaoAbrir")->isEnabled());
  EXPECT_FALSE(Acao("acaoSalvar")->isEnabled());
  // Called directly, past the disabled action: the command itself must still fail with an
  // explanation.
  EXPECT_FALSE(FJanela->Novo());
  ASSERT_EQ(FDialogos->Erros.size(), 1u);
  EXPECT_NE(FDialogos->Erros[0].Mensagem.indexOf("nenhum plug-in"), -1);
}

TEST_F(HostJanelaTest, AFileOpenTwiceSharesOneTabAndSaveAsMovesTheCharacter) {
  TFichaFalsa* falsa = Aberta("h.ficha", "Frodo");
  // The same file spelled differently, so the window has to compare where paths lead and not their
  // text.
  EXPECT_TRUE(FJanela->AbrirArquivo(FPasta.path() + "/./h.ficha"));
  EXPECT_EQ(FJanela->QuantidadeFichas(), 1);
  EXPECT_EQ(FPlugins.front()->Criadas(), 1);

  falsa->Editar("Frodo Bolseiro");
  EXPECT_EQ(Abas()->tabText(0), "h.ficha*");
  FDialogos->Arquivos = {Caminho("i.ficha")};
  EXPECT_TRUE(FJanela->SalvarComo());
  EXPECT_EQ(FDialogos->Sugestoes, QStringList{Caminho("h.ficha")}) << "no name: the file's own";
  EXPECT_EQ(Abas()->tabText(0), "i.ficha");
  EXPECT_EQ(Ler(Caminho("i.ficha")), "Frodo Bolseiro");
  // Saving under another name leaves the earlier file with its earlier content.
  EXPECT_EQ(Ler(Caminho("h.ficha")), "Frodo");

  FDialogos->Arquivos = {};
  EXPECT_FALSE(FJanela->SalvarComo()) << "the user cancelled the name";
  EXPECT_EQ(FJanela->AreaAtual()->Ficha().Arquivo(), Caminho("i.ficha"));

  // Saving over a file that another tab has open would let that tab undo this save later.
  Aberta("h.ficha", "Frodo");
  // h.ficha opened in a second tab, since the first one moved to i.ficha; Ultima() is now the new
  // sheet, not falsa.
  FPlugins.front()->Ultima()->Editar("Sam");
  FDialogos->Arquivos = {Caminho("i.ficha")};
  EXPECT_FALSE(FJanela->SalvarComo());
  ASSERT_EQ(FDialogos->Erros.size(), 1u);
  // The refusal comes before any writing, so the file still holds what the other tab saved.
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

  // Changing tabs must only update the check mark. If it acted like a click, a would be locked or
  // b unlocked, which the checks below would reveal.
  Abas()->setCurrentIndex(0);
  EXPECT_FALSE(travar->isChecked());
  Abas()->setCurrentIndex(1);
  EXPECT_TRUE(travar->isChecked());
  travar->trigger();
  EXPECT_FALSE(b->SomenteLeitura());
  // Locking and unlocking are not edits, so the character needs no saving.
  EXPECT_FALSE(FJanela->AreaAtual()->Ficha().Alterada());
}

}  // namespace
