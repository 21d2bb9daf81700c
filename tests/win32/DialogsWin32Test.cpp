// The input dialog and the message box on Windows, answered as a user would: keys typed into the
// dialog's box, Enter or Escape.
#include "JanelasModais.h"
#include "host/PastaTemporaria.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DialogsPeer.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Each call under test blocks the test's thread in a modal dialog, so a TAjudante thread finds
// that window by class and title, records what it shows and then answers it. The records are
// locals of the test captured by reference. They are checked only after the inner block has
// closed, because the guard's destructor joins the helper there. Whatever is asked of a window is
// sent, so its reply is in hand before the closing key or command is posted.
struct TPerguntaVista {
  String Pergunta, Inicial;
  DWORD SelecaoInicio = 0, SelecaoFim = 0;
  bool OkPadrao = false;
  POINT Centro{};
};

// Reads the dialog titled Titulo, types Texto into its box and presses Tecla_.
void Responder(const wchar_t* Titulo, const String& Texto, WPARAM Tecla_, TPerguntaVista& Visto) {
  const HWND dialogo = EsperarJanela(L"#32770", Titulo);
  ASSERT_NE(dialogo, nullptr);
  const HWND caixa = FindWindowExW(dialogo, nullptr, L"Edit", nullptr);
  Visto.Pergunta = TextoDaJanela(FindWindowExW(dialogo, nullptr, L"Static", nullptr));
  Visto.Inicial = TextoDaJanela(caixa);
  // EM_GETSEL writes both ends through the pointers. It has to come before Digitar, since the
  // first character typed replaces the selection being recorded.
  SendMessageW(caixa, EM_GETSEL, WPARAM(&Visto.SelecaoInicio), LPARAM(&Visto.SelecaoFim));
  // A button that answers WM_GETDLGCODE with DLGC_DEFPUSHBUTTON is the one Enter presses.
  Visto.OkPadrao = SendMessageW(GetDlgItem(dialogo, IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON;
  RECT moldura;
  GetWindowRect(dialogo, &moldura);
  Visto.Centro = {(moldura.left + moldura.right) / 2, (moldura.top + moldura.bottom) / 2};
  // The characters and the key are posted to the same queue and keep their order, so the dialog
  // closes only after the last character has been handled.
  Digitar(caixa, Texto);
  Tecla(caixa, Tecla_);
}

TEST(InputQueryWin32, ShowsTitlePromptAndValueAndReturnsTheTypedTextWithinTheLimitAfterEnter) {
  // The limit cuts what is typed: 300 characters under a limit of 255 leave 255, and 5 under 3
  // leave 3. A MaxLength of 0 means no limit, so all 300 come back.
  const struct {
    int MaxLength;
    int Digitados;
    int Esperados;
  } casos[] = {{255, 300, 255}, {3, 5, 3}, {0, 300, 300}};
  for (const auto& caso : casos) {
    TPerguntaVista visto;
    String valor = u"início";
    {
      TAjudante ajudante([&] { Responder(L"URL da Foto", String(caso.Digitados, u'a'), VK_RETURN, visto); });
      ASSERT_TRUE(InputQuery(u"URL da Foto", u"Insira o Endereço da foto", valor, caso.MaxLength));
    }
    EXPECT_EQ(valor, String(caso.Esperados, u'a')) << caso.MaxLength;
    EXPECT_EQ(visto.Pergunta, String(u"Insira o Endereço da foto"));
    // The limit also applies to the value the box opens with: "início" under a limit of 3 shows as
    // "iní".
    EXPECT_EQ(visto.Inicial, caso.MaxLength == 3 ? String(u"iní") : String(u"início"));
    EXPECT_EQ(visto.SelecaoInicio, 0u);
    // The selection runs from 0 to the length, so the whole initial value is selected and typing
    // replaces it.
    EXPECT_EQ(visto.SelecaoFim, DWORD(visto.Inicial.Length()));
    EXPECT_TRUE(visto.OkPadrao);
  }
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  TPerguntaVista visto;
  String valor;
  {
    TAjudante ajudante([&] { Responder(L"Centro", {}, VK_RETURN, visto); });
    InputQuery(u"Centro", u"P", valor);
  }
  // Both centres come from integer halving, which can drop half a pixel, hence the tolerance of 2.
  EXPECT_LE(std::abs(visto.Centro.x - (area.left + area.right) / 2), 2);
  EXPECT_LE(std::abs(visto.Centro.y - (area.top + area.bottom) / 2), 2);
}

TEST(InputQueryWin32, EscapeLeavesTheValueAsItWas) {
  TPerguntaVista visto;
  String valor = u"início";
  {
    // Text is typed before Escape, so an unchanged value proves that the dialog discards what was
    // in its box.
    TAjudante ajudante([&] { Responder(L"T", u"xyz", VK_ESCAPE, visto); });
    EXPECT_FALSE(InputQuery(u"T", u"P", valor));
  }
  EXPECT_EQ(valor, String(u"início"));
}

// The common dialog's controls: the file name box and the list of file types.
constexpr int kNomeDoArquivo = 0x047C, kTiposDeArquivo = 0x0470;

String Largo(const std::wstring& Texto) {
  // The cast relies on wchar_t being a 16-bit unit on Windows.
  return String(reinterpret_cast<const WideChar*>(Texto.c_str()));
}

// The filter's pairs become the dialog's choices of type; the dialog opens with the file it is
// given, and returns the full path of the file chosen.
TEST(PromptForFileNameWin32, OffersTheFilterAndReturnsTheChosenFile) {
  TPastaTemporaria pasta;
  pasta.Escrever(L"atual.png", "");
  pasta.Escrever(L"outro.jpg", "");
  String nomeVisto;
  std::vector<String> tipos;
  String arquivo = Largo(pasta.Caminho(L"atual.png"));
  {
    TAjudante ajudante([&] {
      const HWND dialogo = EsperarJanela(L"#32770", L"Escolher imagem");
      ASSERT_NE(dialogo, nullptr);
      const HWND lista = GetDlgItem(dialogo, kTiposDeArquivo);
      for (int i = 0; i < int(SendMessageW(lista, CB_GETCOUNT, 0, 0)); ++i) {
        wchar_t tipo[128] = {};
        // CB_GETLBTEXT takes no buffer size, so tipo must have room for the longest label in the
        // filter plus its null.
        SendMessageW(lista, CB_GETLBTEXT, WPARAM(i), LPARAM(tipo));
        tipos.push_back(String(reinterpret_cast<const WideChar*>(tipo)));
      }
      const HWND nome = GetDlgItem(dialogo, kNomeDoArquivo);
      nomeVisto = TextoDaJanela(nome);
      SetWindowTextW(nome, pasta.Caminho(L"outro.jpg").c_str());  // as typing it does
      // Posted, not sent, so the helper does not wait inside the dialog's own closing.
      PostMessageW(dialogo, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(PromptForFileName(arquivo, u"Imagens|*.png;*.jpg|Todos os arquivos|*", u"Escolher imagem"));
  }
  EXPECT_EQ(tipos, (std::vector<String>{u"Imagens", u"Todos os arquivos"}));
  // Only the ending is compared, so the box may show the bare name or the full path.
  EXPECT_TRUE(nomeVisto.EndsWith(u"atual.png")) << nomeVisto.ToUtf8();
  // Windows paths ignore case, and the dialog may return another casing than the one it was given.
  EXPECT_EQ(arquivo.LowerCase(), Largo(pasta.Caminho(L"outro.jpg")).LowerCase());

  {
    TAjudante ajudante([] { PostMessageW(EsperarJanela(L"#32770", L"Cancelar"), WM_COMMAND, IDCANCEL, 0); });
    // An empty filter is accepted too. Cancelling returns false and must leave arquivo with the
    // path chosen above.
    EXPECT_FALSE(PromptForFileName(arquivo, {}, u"Cancelar"));
  }
  EXPECT_EQ(arquivo.LowerCase(), Largo(pasta.Caminho(L"outro.jpg")).LowerCase());
}

TEST(MessageBoxWin32, ShowsTheTextUnderTheTitleOfItsKind) {
  const struct {
    TMsgDlgType Tipo;
    const wchar_t* Titulo;
  } casos[] = {
      {TMsgDlgType::mtError, L"Erro"},
      {TMsgDlgType::mtWarning, L"Aviso"},
      {TMsgDlgType::mtInformation, L"Informação"},
      {TMsgDlgType::mtConfirmation, L"Confirmação"},
  };
  for (const auto& caso : casos) {
    bool textoVisto = false;
    {
      TAjudante ajudante([&] {
        const HWND caixa = EsperarJanela(L"#32770", caso.Titulo);
        ASSERT_NE(caixa, nullptr);
        // A message box can hold more than one Static child, such as one for its icon, so each is
        // looked at in turn and a single match is enough.
        for (HWND filho = FindWindowExW(caixa, nullptr, L"Static", nullptr); filho;
             filho = FindWindowExW(caixa, filho, L"Static", nullptr))
          textoVisto = textoVisto || TextoDaJanela(filho) == String(u"Não foi possível salvar");
        PostMessageW(caixa, WM_COMMAND, IDOK, 0);
      });
      PeerMessageBox(u"Não foi possível salvar", caso.Tipo);
    }
    EXPECT_TRUE(textoVisto) << String(reinterpret_cast<const WideChar*>(caso.Titulo)).ToUtf8();
  }
}

}  // namespace
