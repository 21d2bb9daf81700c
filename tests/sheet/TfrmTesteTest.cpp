// The view as the user meets it: built by its sheet, bound to that sheet's datasets, taking
// typing, clicks and the portrait menu into the right records.
#include "AmbienteVisao.h"
#include "VisaoFixture.h"
#include "common/ModalDialogs.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"

#include "HostStreams.h"
#include "backend/core/LacoMensagens.h"
#include "common/Componentes.h"
#include "common/Entrada.h"
#include "common/ImagensTeste.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Resources.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// A left click delivered to the view's window at a point of `alvo`, so that Qt picks the
// control under the pointer as the window system would.
void ClicarEm(QWidget* alvo, QPoint ponto) {
  QWindow* janela = alvo->window()->windowHandle();
  const QPoint local = janela->mapFromGlobal(alvo->mapToGlobal(ponto));
  QTest::mouseClick(janela, Qt::LeftButton, Qt::NoModifier, local);
  QApplication::processEvents();
}

QVariant Valor(TDataSet* ds, const QString& campo) {
  TField* f = ds->FieldByName(campo);
  return f->IsNull() ? QVariant() : QVariant(f->AsString());
}

TEST(TfrmTeste, ANewSheetShowsEverythingEmpty) {
  TFichaComVisao f;
  EXPECT_EQ(f.Visao->PageControl1()->ActivePageIndex(), 0);
  int caixas = 0;
  for (auto* c : Encontrar<TDBEdit>(*f.Visao)) {
    EXPECT_TRUE(c->Text().IsEmpty()) << c->Name().ToUtf8();
    EXPECT_NE(c->Field(), nullptr) << c->Name().ToUtf8() << " is bound to no field";
    ++caixas;
  }
  EXPECT_EQ(caixas, 217);
  for (auto* m : Encontrar<TDBMemo>(*f.Visao)) EXPECT_TRUE(m->Text().IsEmpty());
  for (auto* b : Encontrar<TKDBBolinhaNumerica>(*f.Visao)) {
    EXPECT_EQ(b->ValorAtual(), 0);
    EXPECT_NE(b->Field(), nullptr) << b->Name().ToUtf8();
  }
  for (auto* b : Encontrar<TKDBBolinhaBooleana>(*f.Visao)) EXPECT_FALSE(b->GetIsVerdadeiro());
  for (int p = 0; p < 3; ++p) EXPECT_EQ(f.DataSet(p)->RecordCount(), 0);
}

TEST(TfrmTeste, EachViewShowsItsOwnSheet) {
  TFichaComVisao a;
  TFichaComVisao b;
  a.DataSet(1)->Edit();
  a.DataSet(1)->FieldByName(QStringLiteral("Magia 3"))->SetAsString(QStringLiteral("Bola de fogo"));
  a.DataSet(1)->Post();
  EXPECT_EQ(a.Caixa(1, QStringLiteral("Magia 3"))->Text(), QStringLiteral("Bola de fogo"));
  EXPECT_TRUE(b.Caixa(1, QStringLiteral("Magia 3"))->Text().IsEmpty());
  EXPECT_EQ(b.DataSet(1)->RecordCount(), 0);
}

TEST(TfrmTeste, ABoxShowsTheStartOfATextTooLongForIt) {
  TFichaComVisao f;
  f.DataSet(0)->Edit();
  f.DataSet(0)->FieldByName(QStringLiteral("Mão Direita Descrição"))->SetAsString(QString(150, QLatin1Char('w')));
  f.DataSet(0)->Post();
  EXPECT_EQ(EditorDeLinha(*f.Caixa(0, QStringLiteral("Mão Direita Descrição")))->cursorPosition(), 0);
}

TEST(TfrmTeste, TypingOnAPageCreatesOnlyThatPagesRecord) {
  const std::pair<int, const char*> casos[] = {{0, "Nome"}, {1, "GF PM 4"}, {2, "Equipamento 2"}};
  for (const auto& [pagina, campo] : casos) {
    TFichaComVisao f;
    f.MostrarPagina(pagina);
    Digitar(*f.Caixa(pagina, QString::fromUtf8(campo)), u"7");
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(f.DataSet(p)->State(), p == pagina ? dsInsert : dsBrowse) << campo << " page " << p;
      EXPECT_EQ(f.DataSet(p)->RecordCount(), 0) << "nothing is posted yet";
    }
  }
}

TEST(TfrmTeste, ClickingADotCreatesThePageRecordWithTheValue) {
  TFichaComVisao f;
  f.Visao->WMVScroll(SB_BOTTOM);  // the rows at the bottom
  auto* linha = f.Controle<TKDBBolinhaNumerica>(0, QStringLiteral("Bolinhas 19"));
  ClicarEm(Widget(*linha), QPoint(3 * linha->Width() / 5 + 5, 27));
  EXPECT_EQ(f.DataSet(0)->State(), dsInsert);
  EXPECT_EQ(Valor(f.DataSet(0), QStringLiteral("Bolinhas 19")), QVariant(QStringLiteral("4")));
  auto* ponto = f.Controle<TKDBBolinhaBooleana>(0, QStringLiteral("Limit Breack 1"));
  ClicarEm(Widget(*ponto), QPoint(15, 11));
  EXPECT_EQ(Valor(f.DataSet(0), QStringLiteral("Limit Breack 1")), QVariant(QStringLiteral("T")));
}

TEST(TfrmTeste, BothDinheiroBoxesShowOneValue) {
  TFichaComVisao f;
  TDBEdit* visivel = f.Caixa(0, QStringLiteral("Dinheiro"), 992);
  TDBEdit* oculta = f.Caixa(0, QStringLiteral("Dinheiro"), 1051);
  Digitar(*visivel, u"120 PO");
  EXPECT_TRUE(oculta->Text().IsEmpty()) << "the value is not written before the box is left";
  EditorDeLinha(*f.Caixa(0, QStringLiteral("Nome")))->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(oculta->Text(), QStringLiteral("120 PO"));
  EXPECT_EQ(Valor(f.DataSet(0), QStringLiteral("Dinheiro")), QVariant(QStringLiteral("120 PO")));
}

TEST(TfrmTeste, TabFromExperienciaGoesIntoTheHiddenDinheiroBoxFirst) {
  TFichaComVisao f;
  QLineEdit* experiencia = EditorDeLinha(*f.Caixa(0, QStringLiteral("Experiência")));
  experiencia->setFocus();
  QTest::keyClick(experiencia, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), EditorDeLinha(*f.Caixa(0, QStringLiteral("Dinheiro"), 1051)));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), EditorDeLinha(*f.Caixa(0, QStringLiteral("Dinheiro"), 992)));
}

TEST(TfrmTeste, ControlsSitWhereTheSheetPutsThemOnceBuilt) {
  TFichaComVisao f;
  EXPECT_EQ(f.Caixa(1, QStringLiteral("Magia PM 9"))->BoundsRect(), Bounds(448, 438, 39, 30));
  EXPECT_EQ(f.Caixa(1, QStringLiteral("Magia 8"))->Top(), 439);
  EXPECT_EQ(f.Caixa(1, QStringLiteral("Magia X 9"))->Top(), 439);
  EXPECT_EQ(f.Visao->PageControl1()->BoundsRect(), Bounds(-1, 0, 1000, 1065));
  EXPECT_TRUE(f.Visao->AutoScroll());
  EXPECT_EQ(Widget(*f.Caixa(0, QStringLiteral("Nome")))->font().pixelSize(), 24);
}

// Every control has its layout size from the start, also on the pages not shown yet: the editor
// inside a box fills it, and page 2 has its own font.
TEST(TfrmTeste, ControlsOnPagesNotYetShownHaveTheirLayoutSize) {
  TFichaComVisao f;
  EXPECT_EQ(EditorDeLinha(*f.Caixa(1, QStringLiteral("Magia")))->size(), QSize(379, 30));
  EXPECT_EQ(EditorDeLinha(*f.Caixa(2, QStringLiteral("Equipamento 1")))->size(), QSize(971, 30));
  EXPECT_EQ(EditorDeMemo(*f.Controle<TDBMemo>(2, QStringLiteral("História")))->size(), QSize(477, 177));
  EXPECT_EQ(Widget(*f.Pagina(1))->font().pixelSize(), 21);
  EXPECT_EQ(Widget(*f.Pagina(1))->font().family(), QStringLiteral("Tahoma"));
}

// The pointer Qt shows over a point of a page: the cursor of the widget there, or of the nearest
// parent that has one of its own.
Qt::CursorShape PonteiroDe(QWidget* w) {
  while (!w->testAttribute(Qt::WA_SetCursor) && !w->isWindow()) w = w->parentWidget();
  return w->cursor().shape();
}

Qt::CursorShape PonteiroEm(QWidget* pagina, QPoint ponto) {
  QWidget* w = pagina->childAt(ponto);
  return PonteiroDe(w ? w : pagina);
}

TEST(TfrmTeste, ThePointerIsTheLayoutsOverEachKindOfControl) {
  TFichaComVisao f;
  struct TCaso {
    int Pagina;
    QPoint Ponto;
    Qt::CursorShape Esperado;
    const char* Onde;
  };
  const TCaso casos[] = {
      {0, {119 + 20, 74 + 10}, Qt::PointingHandCursor, "the box \"Nome\""},
      {1, {10 + 20, 150 + 10}, Qt::PointingHandCursor, "the box \"Magia\""},
      {0, {5, 5}, Qt::ArrowCursor, "the background picture"},
      {0, {700, 100}, Qt::PointingHandCursor, "the portrait"},
      {0, {400, 297 + 27}, Qt::PointingHandCursor, "a dot row"},
      {0, {704 + 20, 830 + 20}, Qt::IBeamCursor, "the text of the memo \"Progressão\""},
      {0, {704 + 282 - 4, 830 + 50}, Qt::ArrowCursor, "the memo's scroll bar"},
  };
  for (const TCaso& caso : casos) {
    f.MostrarPagina(caso.Pagina);
    EXPECT_EQ(PonteiroEm(Widget(*f.Pagina(caso.Pagina)), caso.Ponto), caso.Esperado) << caso.Onde;
  }
  // The dot of page 2 lies under the picture and the last LB box: its own pointer is the arrow.
  auto* oculta = Filho<TKDBBolinhaBooleana>(*f.Pagina(1));
  ASSERT_NE(oculta, nullptr);
  EXPECT_EQ(PonteiroDe(Widget(*oculta)), Qt::ArrowCursor);
  // A box that turns read-only keeps its pointer.
  TDBEdit* nome = f.Caixa(0, QStringLiteral("Nome"));
  nome->SetReadOnly(true);
  f.MostrarPagina(0);
  EXPECT_EQ(PonteiroEm(Widget(*f.Pagina(0)), {119 + 20, 74 + 10}), Qt::PointingHandCursor);
}

TEST(TfrmTeste, BackgroundPicturesAreDecodedOnceAndShared) {
  TFichaComVisao a;
  TFichaComVisao b;
  for (int p = 0; p < 3; ++p) {
    auto* fundoA = Filho<TImage>(*a.Pagina(p));
    auto* fundoB = Filho<TImage>(*b.Pagina(p));
    ASSERT_TRUE(fundoA && fundoB);
    EXPECT_EQ(Imagem(fundoA->Picture()).size(), QSize(997, 1040));
    EXPECT_EQ(fundoA->Picture().Bits, fundoB->Picture().Bits) << "page " << p;
  }
}

// The first view of the process decodes the background of the page it shows; another page's
// is decoded when that page is first shown, once for every view.
TEST(TfrmTeste, AViewDecodesABackgroundPictureWhenItsPageIsFirstShown) {
  ClearResourcePictures();
  TFichaComVisao a;
  QApplication::processEvents();
  EXPECT_EQ(ResourcePicturesDecoded(), 1);
  a.MostrarPagina(2);
  EXPECT_EQ(ResourcePicturesDecoded(), 2);
  TFichaComVisao b;
  b.MostrarPagina(2);
  EXPECT_EQ(ResourcePicturesDecoded(), 2);
  b.MostrarPagina(1);
  EXPECT_EQ(ResourcePicturesDecoded(), 3);
  EXPECT_EQ(Filho<TImage>(*a.Pagina(1))->Picture().Bits, Filho<TImage>(*b.Pagina(1))->Picture().Bits);
}

// On a screen of a higher pixel ratio the backgrounds come from their pictures at twice the
// resolution, one pixel to each of the device's (at 2), or averaged down to the device's size
// (at 1.5); a plain screen decodes only the 1x picture.
TEST(TfrmTeste, OnAFinerScreenBackgroundsComeFromTheirPicturesAtTwiceTheResolution) {
  TFichaComVisao f;
  auto* fundo = Filho<TImage>(*f.Pagina(0));
  ASSERT_NE(fundo, nullptr);
  EXPECT_TRUE(fundo->PictureFor(1).Empty());
  const auto embutida = FindResource(u"fundos/pagina1@2x.tif");
  ASSERT_TRUE(embutida);
  const QImage dupla =
      QImage::fromData(QByteArrayView(reinterpret_cast<const char*>(embutida->data()), qsizetype(embutida->size())),
                       "tiff")
          .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(dupla.size(), QSize(1994, 2080));
  for (const double razao : {2.0, 1.5}) {
    SCOPED_TRACE(razao);
    QImage tela(int(std::lround(997 * razao)), int(std::lround(1040 * razao)), QImage::Format_RGB32);
    tela.fill(Qt::magenta);
    tela.setDevicePixelRatio(razao);
    Widget(*fundo)->render(&tela);
    tela.setDevicePixelRatio(1);
    QImage esperada = razao == 2 ? dupla : Imagem(fundo->PictureFor(razao)).convertToFormat(QImage::Format_RGB32);
    esperada.setDevicePixelRatio(1);
    ASSERT_EQ(esperada.size(), tela.size());
    int diferentes = 0;
    for (int y = 0; y < tela.height(); ++y)
      for (int x = 0; x < tela.width(); ++x) diferentes += tela.pixel(x, y) != esperada.pixel(x, y);
    EXPECT_EQ(diferentes, 0);
  }
}

// A press where two dot rows overlap goes to the row created later (the one on top).
TEST(TfrmTeste, APressInTheOverlapOfTwoDotRowsGoesToTheLaterOne) {
  struct TCaso {
    QPoint Ponto;  // on page 1
    const char* Campo;
    int Valor;
  };
  const TCaso casos[] = {
      {{511, 315}, "Bolinhas", 5},    // rows at top 297: the left-hand row is the later one
      {{512, 355}, "Bolinhas 3", 5},  // and at 337 ...
      {{512, 395}, "Bolinhas 6", 1},  // elsewhere the right-hand row, on its first dot
      {{395, 340}, "Bolinhas 3", 1},  // vertically the lower row, above its dots
      {{395, 380}, "Bolinhas 5", 1},
  };
  for (const TCaso& c : casos) {
    TFichaComVisao f;
    ClicarEm(Widget(*f.Pagina(0)), c.Ponto);
    const QString campo = QString::fromUtf8(c.Campo);
    EXPECT_EQ(Valor(f.DataSet(0), campo), QVariant(QString::number(c.Valor))) << c.Campo;
    int alterados = 0;
    for (auto* linha : Encontrar<TKDBBolinhaNumerica>(*f.Visao)) alterados += linha->ValorAtual() != 0;
    EXPECT_EQ(alterados, 1) << c.Campo;
  }
}

class TMenuDaFoto : public ::testing::Test {
protected:
  void SetUp() override {
    F.Visao->WMVScroll(SB_BOTTOM);
    ASSERT_GT(F.Rolagem(), 0);
  }
  // Chooses the item and answers its dialog with `acao` (if one opens).
  bool Escolher(TMenuItem* item, std::function<void(QWidget*)> acao) {
    auto abriu = std::make_shared<bool>(false);
    QuandoModalAbrir(
        [abriu, acao](QWidget* modal) {
          *abriu = true;
          acao(modal);
        },
        300);
    AcaoNativa(*item)->trigger();
    QTest::qWait(350);  // long enough for a dialog that should not open to be noticed
    return *abriu;
  }
  bool Escolher(std::function<void(QLineEdit*)> acao) {
    return Escolher(F.Visao->URLdaFOTO1(), [acao](QWidget* modal) { acao(modal->findChild<QLineEdit*>()); });
  }
  QVariant Foto() { return Valor(F.DataSet(0), QStringLiteral("Foto")); }
  void GravarFoto(const QString& endereco) {
    F.DataSet(0)->Edit();
    F.DataSet(0)->FieldByName(QStringLiteral("Foto"))->SetAsString(endereco);
    F.DataSet(0)->Post();
  }
  TKDBUrlImage* Retrato() { return Filho<TKDBUrlImage>(*F.Visao); }

  TFichaComVisao F;
};

using TEnderecoDaFoto = TMenuDaFoto;

TEST_F(TEnderecoDaFoto, ScrollsToTheTopAndTakesAtMost255Characters) {
  EXPECT_EQ(F.Visao->URLdaFOTO1()->Caption(), QStringLiteral("Endereço da foto"));
  EXPECT_EQ(F.Visao->PopupMenu1()->Items(0), F.Visao->URLdaFOTO1());
  int comMenu = 0;
  for (auto* c : Encontrar<TControl>(*F.Visao)) comMenu += c->PopupMenu() != nullptr;
  EXPECT_EQ(comMenu, 1);
  EXPECT_EQ(Retrato()->PopupMenu(), F.Visao->PopupMenu1()) << "only the portrait opens it";
  auto rolagemNoDialogo = std::make_shared<int>(-1);
  const bool abriu = Escolher([this, rolagemNoDialogo](QLineEdit* caixa) {
    *rolagemNoDialogo = F.Rolagem();
    QTest::keyClicks(caixa, QString(300, QLatin1Char('u')));
    QTest::keyClick(caixa, Qt::Key_Return);
  });
  ASSERT_TRUE(abriu);
  EXPECT_EQ(*rolagemNoDialogo, 0);
  EXPECT_EQ(Foto(), QVariant(QString(255, QLatin1Char('u'))));
  EXPECT_EQ(F.DataSet(0)->State(), dsInsert) << "the address is not posted";
}

// The current address is shown selected, so typing replaces it; one longer than 255 characters
// is shown whole, and OK keeps it whole.
TEST_F(TEnderecoDaFoto, StartsWithTheCurrentAddressSelected) {
  const QString longo = QStringLiteral("http://127.0.0.1/") + QString(500, QLatin1Char('l')) + QStringLiteral(".png");
  for (const QString& atual : {QStringLiteral("file:///retrato.png"), longo}) {
    GravarFoto(atual);
    auto visto = std::make_shared<QString>();
    ASSERT_TRUE(Escolher([visto](QLineEdit* caixa) {
      *visto = caixa->selectedText();
      QTest::keyClick(caixa, Qt::Key_Return);
    }));
    EXPECT_EQ(*visto, atual);
    EXPECT_EQ(Foto(), QVariant(atual));
  }
  ASSERT_TRUE(Escolher([](QLineEdit* caixa) {
    QTest::keyClicks(caixa, QStringLiteral("http://127.0.0.1/outro.png"));
    QTest::keyClick(caixa, Qt::Key_Return);
  }));
  EXPECT_EQ(Foto(), QVariant(QStringLiteral("http://127.0.0.1/outro.png")));
}

TEST_F(TEnderecoDaFoto, CancelLeavesTheAddressAsItWas) {
  GravarFoto(QStringLiteral("file:///retrato.png"));
  ASSERT_TRUE(Escolher([](QLineEdit* caixa) {
    QTest::keyClicks(caixa, QStringLiteral("x"));
    QTest::keyClick(caixa, Qt::Key_Escape);
  }));
  EXPECT_EQ(Foto(), QVariant(QStringLiteral("file:///retrato.png")));
}

TEST_F(TEnderecoDaFoto, IsRefusedSilentlyOnAReadOnlySheetAfterScrolling) {
  F.Ficha->SetFichaSomenteLeitura(true);
  EXPECT_FALSE(Escolher([](QLineEdit* caixa) { QTest::keyClick(caixa, Qt::Key_Escape); }));
  EXPECT_EQ(F.Rolagem(), 0);
  EXPECT_EQ(F.DataSet(0)->State(), dsBrowse);
  EXPECT_EQ(F.DataSet(0)->RecordCount(), 0);
}

// Picks Arquivo in the file dialog, as a user who types its name and presses Enter does.
std::function<void(QWidget*)> EscolherArquivo(const QString& Arquivo) {
  return [Arquivo](QWidget* modal) {
    auto* dialogo = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialogo, nullptr);
    auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nome, nullptr);
    nome->setText(Arquivo);
    QTest::keyClick(nome, Qt::Key_Return);
  };
}

// The chosen file's address is percent-encoded, so a name with blanks, '#' and accents survives
// the sheet's narrow strings; the portrait shows the file, and the dialog opens next time in its
// folder with it selected.
TEST_F(TMenuDaFoto, ChoosingAPictureFileShowsIt) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("retrato #1 de Aelin Ção.png"));
  ASSERT_TRUE(ImagemSolida(40, 30, 0x2050C0).save(arquivo, "png"));
  EXPECT_EQ(F.Visao->EscolherImagem1()->Caption(), QStringLiteral("Escolher imagem..."));
  ASSERT_TRUE(Escolher(F.Visao->EscolherImagem1(), [](QWidget* modal) { modal->close(); }));
  EXPECT_EQ(F.DataSet(0)->State(), dsBrowse) << "a cancelled choice changes nothing";
  EXPECT_EQ(F.DataSet(0)->RecordCount(), 0);

  auto filtros = std::make_shared<QStringList>();
  ASSERT_TRUE(Escolher(F.Visao->EscolherImagem1(), [arquivo, filtros](QWidget* modal) {
    *filtros = qobject_cast<QFileDialog*>(modal)->nameFilters();
    EscolherArquivo(arquivo)(modal);
  }));
  ASSERT_FALSE(filtros->isEmpty());
  EXPECT_TRUE(filtros->front().startsWith(u"Imagens (") && filtros->front().contains(u"*.png") &&
              filtros->front().contains(u"*.jpg"))
      << filtros->front().toStdString();
  EXPECT_EQ(F.Rolagem(), 0);
  const QString endereco = Foto().toString();
  EXPECT_TRUE(endereco.startsWith(u"file:///")) << endereco.toStdString();
  EXPECT_FALSE(endereco.contains(u' ') || endereco.contains(u'#') || endereco.contains(u'\u00C7'));
  EXPECT_EQ(QUrl(endereco).toLocalFile(), arquivo);
  ASSERT_TRUE(ProcessarAte([this] { return Retrato()->Picture() != nullptr; }));
  EXPECT_EQ(Retrato()->Picture()->Bitmap()->Pixels().Row(5)[5] & 0xFFFFFF, 0x2050C0u);

  auto pastaAberta = std::make_shared<QString>();
  ASSERT_TRUE(Escolher(F.Visao->EscolherImagem1(), [pastaAberta](QWidget* modal) {
    *pastaAberta = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
    modal->close();
  }));
  EXPECT_EQ(*pastaAberta, QDir(pasta.path()).absolutePath());
  EXPECT_EQ(Foto().toString(), endereco);
}

// An address the field could hold only cut is refused with a message, and "Foto" keeps its own.
TEST_F(TMenuDaFoto, AFileWhoseAddressIsLongerThanTheFieldIsRefused) {
  QTemporaryDir raiz;
  QString pasta = raiz.path();
  while (pasta.size() < 650) pasta += QStringLiteral("/") + QString(60, QLatin1Char('p'));
  ASSERT_TRUE(QDir().mkpath(pasta));
  const QString arquivo = pasta + QStringLiteral("/r.png");
  ASSERT_TRUE(ImagemSolida(4, 4, 0x2050C0).save(arquivo, "png"));
  GravarFoto(QStringLiteral("file:///antes.png"));
  QStringList mensagens;
  TMessageBoxHookGuard gravador([&](const QString& texto, TMsgDlgType) { mensagens << texto; });
  ASSERT_TRUE(Escolher(F.Visao->EscolherImagem1(), EscolherArquivo(arquivo)));
  ASSERT_EQ(mensagens.size(), 1);
  EXPECT_TRUE(mensagens.front().contains(u"mais de 600 caracteres")) << mensagens.front().toStdString();
  EXPECT_EQ(Foto(), QVariant(QStringLiteral("file:///antes.png")));
}

// Removing the portrait empties "Foto" and the portrait; the sheet saves the empty address.
TEST_F(TMenuDaFoto, RemovingThePortraitSavesAnEmptyFoto) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("r.png"));
  ASSERT_TRUE(ImagemSolida(8, 8, 0x2050C0).save(arquivo, "png"));
  GravarFoto(QUrl::fromLocalFile(arquivo).toString());
  ASSERT_TRUE(ProcessarAte([this] { return Retrato()->Picture() != nullptr; }));
  EXPECT_EQ(F.Visao->RemoverFoto1()->Caption(), QStringLiteral("Remover foto"));
  EXPECT_FALSE(Escolher(F.Visao->RemoverFoto1(), [](QWidget* modal) { modal->close(); })) << "asks nothing";
  EXPECT_EQ(F.Rolagem(), 0);
  EXPECT_TRUE(Foto().toString().isEmpty());
  EXPECT_EQ(Retrato()->Picture(), nullptr);
  QApplication::processEvents();

  auto fluxo = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  F.Ficha->SalvarFicha(fluxo.get());
  TFichaDoHost<TficTeste> relida;
  relida.F->CarregarFicha(fluxo.get());
  ASSERT_EQ(relida.F->CaixadeTexto()->RecordCount(), 1);
  EXPECT_TRUE(relida.F->CaixadeTexto()->FieldByName(QStringLiteral("Foto"))->AsString().IsEmpty());
}

// The menu as it opens on a right click of the portrait: nothing can be chosen on a read-only
// sheet, and there is nothing to remove without an address.
TEST_F(TMenuDaFoto, ItemsAreDisabledOnAReadOnlySheet) {
  struct TCaso {
    bool SomenteLeitura;
    const char* Foto;
    bool Endereco, Escolher, Remover;
  };
  const TCaso casos[] = {
      {false, "", true, true, false},
      {false, "file:///retrato.png", true, true, true},
      {true, "file:///retrato.png", false, false, false},
      {true, "", false, false, false},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::string(c.SomenteLeitura ? "read-only, " : "editable, ") + "Foto \"" + c.Foto + "\"");
    F.Ficha->SetFichaSomenteLeitura(false);
    GravarFoto(QString::fromUtf8(c.Foto));
    F.Ficha->SetFichaSomenteLeitura(c.SomenteLeitura);
    F.Visao->WMVScroll(SB_TOP);
    QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(20, 20), Widget(*Retrato())->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(Widget(*Retrato()), &clique);
    QMenu* menu = MenuNativo(*F.Visao->PopupMenu1());
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(AcaoNativa(*F.Visao->URLdaFOTO1())->isEnabled(), c.Endereco);
    EXPECT_EQ(AcaoNativa(*F.Visao->EscolherImagem1())->isEnabled(), c.Escolher);
    EXPECT_EQ(AcaoNativa(*F.Visao->RemoverFoto1())->isEnabled(), c.Remover);
    menu->hide();
  }
}

}  // namespace
