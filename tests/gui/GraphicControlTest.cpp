/*
 * Drives a graphic control with rendered paints and sent mouse events, then checks what reached
 * its overrides. TQuadrado draws in Paint and stores each press in MouseDown, so a test first
 * renders or clicks through Widget and then reads the control's fields. Its MouseDown calls the
 * base before recording, and the press counts show that an OnMouseDown handler hears the same
 * presses. The last test throws from inside MouseDown and watches a message box hook for what
 * comes out.
 */
#include "common/Componentes.h"
#include "common/MouseEvents.h"
#include "common/PixelArt.h"
#include "platform/core/MessageBox.h"
#include "platform/gui/GraphicControls.h"

#include <gtest/gtest.h>

namespace {

// Paints a red square with a black outline in its top-left corner and records presses.
class TQuadrado : public TGraphicControl {
public:
  using TGraphicControl::TGraphicControl;

  struct Pressao {
    TMouseButton Botao;
    TShiftState Estado;
    int X, Y;
  };
  std::vector<Pressao> Pressoes;
  // Runs last in MouseDown, so a press is already recorded when this throws. Left empty, it is
  // skipped.
  std::function<void()> AoPressionar;
  bool PintouComCanvas = false;

protected:
  void Paint() override {
    // Sampled here because the canvas has a surface only while the control is painting; the test
    // checks after rendering that it is gone.
    PintouComCanvas = Canvas()->HandleAllocated();
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->Rectangle(0, 0, 4, 3);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    Pressoes.push_back({Button, Shift, X, Y});
    if (AoPressionar) AoPressionar();
  }
};

TEST(TGraphicControl, PaintsOverItsParentThroughTheCanvas) {
  TForm form(nullptr);
  TControl pai(nullptr, &form);
  pai.SetBounds(0, 0, 8, 5);
  pai.SetColor(clBlue);
  TQuadrado controle(nullptr, &pai);
  controle.SetBounds(2, 1, 5, 4);

  QImage imagem(8, 5, QImage::Format_RGB32);
  Widget(pai)->render(&imagem);
  EXPECT_TRUE(controle.PintouComCanvas);
  EXPECT_FALSE(controle.Canvas()->HandleAllocated()) << "the canvas keeps the paint's painter";
  // The control sits at (2, 1) and draws its rectangle in its own coordinates, so 4 x 3 pixels
  // land on columns 2 to 5 and rows 1 to 3 of the parent.
  EXPECT_EQ(Arte(imagem, {{0x0000FF, '.'}, {0x000000, 'K'}, {0xFF0000, 'R'}}),
            Arte({"........", "..KKKK..", "..KRRK..", "..KKKK..", "........"}));
  EXPECT_THROW(controle.Canvas()->FillRect(Rect(0, 0, 1, 1)), EInvalidGraphicOperation);
}

struct Ouvinte {
  int Vezes = 0;
  TObject* Remetente = nullptr;
  void Pressionou(TObject* Sender, TMouseButton, TShiftState, int, int) {
    ++Vezes;
    Remetente = Sender;
  }
};

TEST(TGraphicControl, PressesReachMouseDownAndADoubleClickIsTwo) {
  TForm form(nullptr);
  TQuadrado controle(nullptr, &form);
  controle.SetBounds(0, 0, 40, 20);
  Ouvinte ouvinte;
  controle.SetOnMouseDown(TMouseEvent(&ouvinte, &Ouvinte::Pressionou));

  EnviarMouse(Widget(controle), QEvent::MouseButtonPress, QPoint(7, 3), Qt::RightButton, Qt::ShiftModifier);
  ClicarDuasVezes(Widget(controle), QPoint(30, 12));
  // One right press plus the two presses of the double click; only the second of those two carries
  // ssDouble.
  ASSERT_EQ(controle.Pressoes.size(), 3u);
  EXPECT_EQ(controle.Pressoes[0].Botao, TMouseButton::mbRight);
  EXPECT_EQ(controle.Pressoes[0].Estado, ssShift | ssRight);
  EXPECT_EQ(controle.Pressoes[0].X, 7);
  EXPECT_EQ(controle.Pressoes[0].Y, 3);
  EXPECT_EQ(controle.Pressoes[1].Estado & ssDouble, 0u);
  EXPECT_EQ(controle.Pressoes[2].Estado & ssDouble, unsigned(ssDouble));
  EXPECT_EQ(controle.Pressoes[2].X, 30);
  EXPECT_EQ(ouvinte.Vezes, 3);
  EXPECT_EQ(ouvinte.Remetente, static_cast<TObject*>(&controle));

  controle.SetEnabled(false);
  Clicar(Widget(controle), QPoint(1, 1));
  EXPECT_EQ(controle.Pressoes.size(), 3u) << "a disabled control hears no presses";
}

TEST(TGraphicControl, ErrorsInAPressStopThereAbortsSilently) {
  std::vector<QString> mensagens;
  TMessageBoxHookGuard gravador([&](const QString& texto, TMsgDlgType) { mensagens.push_back(texto); });
  TForm form(nullptr);
  TQuadrado controle(nullptr, &form);
  controle.SetBounds(0, 0, 10, 10);

  controle.AoPressionar = [] { Abort(); };
  Clicar(Widget(controle), QPoint(1, 1));
  EXPECT_TRUE(mensagens.empty());

  controle.AoPressionar = [] { throw Exception(QStringLiteral("Falhou")); };
  Clicar(Widget(controle), QPoint(1, 1));
  EXPECT_EQ(mensagens, std::vector<QString>{QStringLiteral("Falhou")});
}

}  // namespace
