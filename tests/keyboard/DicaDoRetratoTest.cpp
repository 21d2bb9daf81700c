// The portrait's hint in keld-host's docked view, as a person meets it: the pointer comes to rest
// on a portrait that failed, moved through the X server (XTest), and the hint shows, although the
// view has not been clicked and the host's window is the active one.
#include "HostNaMesa.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The middle of the portrait on page 1 (at 644, 8, 344 x 247), below the page control's tab row.
constexpr int RetratoX = 644 + 172, RetratoY = 25 + 8 + 123;

class DicaDoRetratoTest : public THostNaMesaTest {
protected:
  DicaDoRetratoTest() : THostNaMesaTest("sem-retrato") {}

  // The example character, its portrait's address changed to a file that does not exist.
  void SetUp() override {
    std::ifstream exemplo(KELD_SOURCE_DIR "/examples/Aelin.json");
    std::stringstream json;
    json << exemplo.rdbuf();
    std::string texto = json.str();
    const std::string relativo = "\"retrato.png\"";
    ASSERT_NE(texto.find(relativo), std::string::npos);
    texto.replace(texto.find(relativo), relativo.size(), "\"file:///nao/existe/retrato.png\"");
    const std::filesystem::path fonte = FPasta / "sem-retrato.json";
    std::ofstream(fonte) << texto;
    const std::string construir = std::string(KELD_FICHA_PATH) + " build " + fonte.string() + " " + FArquivo.string();
    ASSERT_EQ(std::system((construir + " >/dev/null").c_str()), 0);
    AbrirHost();
  }

  bool Dica() { return FMesa->JanelaDoTipo("_NET_WM_WINDOW_TYPE_TOOLTIP") != 0; }
};

TEST_P(DicaDoRetratoTest, RestingOnAFailedPortraitShowsWhyWithoutAClickFirst) {
  FMesa->Mover(FVisao, 40, 600);
  FMesa->Mover(FVisao, RetratoX, RetratoY);
  FMesa->Mover(FVisao, RetratoX + 2, RetratoY + 1);
  EXPECT_TRUE(EsperarQue([&] { return Dica(); }, 5000)) << "no hint over the portrait";
  EXPECT_FALSE(FMesa->Dentro(FMesa->Foco(), FVisao)) << "the view took the keyboard: it was clicked";
  FMesa->Mover(FVisao, 40, 600);
  EXPECT_TRUE(EsperarQue([&] { return !Dica(); }, 5000)) << "the hint stays once the pointer left";
}

INSTANTIATE_TEST_SUITE_P(Gerenciadores, DicaDoRetratoTest, ::testing::Values("openbox", "fluxbox"));

}  // namespace
