// What the tests of the view's windows share: host windows of the test's own, the message pump,
// the form's windows, and what they paint.
#pragma once

#include "platform/gui/Forms.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <windows.h>

inline LRESULT CALLBACK JanelaSimples(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcW(h, m, w, l);
}

// A top-level window of the test's own, shown at a fixed place of the screen.
inline HWND CriarAnfitria(int X, int Y, int Largura, int Altura) {
  static const bool registrada = [] {
    WNDCLASSW classe{};
    classe.lpfnWndProc = JanelaSimples;
    classe.hInstance = GetModuleHandleW(nullptr);
    classe.lpszClassName = L"AnfitriaDeTeste";
    classe.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    return RegisterClassW(&classe) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  EXPECT_TRUE(registrada);
  HWND h = CreateWindowExW(0, L"AnfitriaDeTeste", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, X, Y, Largura, Altura,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(h, nullptr);
  return h;
}

// Dispatches what is queued, with the characters of posted keys, for a moment.
inline void Bombear() {
  for (int i = 0; i < 5; ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(10);
  }
}

inline HWND JanelaDa(TControl& Controle) {
  return reinterpret_cast<HWND>(Controle.WinPeer()->Handle());
}

inline HWND ConteudoDa(TForm& Form) {
  return GetWindow(JanelaDa(Form), GW_CHILD);
}

// The pixel at a point of Window's client area as the window paints itself (WM_PRINTCLIENT), as
// red, green and blue: other programs' windows on the same screen do not matter.
inline TColor PixelPintado(HWND Window, int X, int Y) {
  RECT cliente;
  GetClientRect(Window, &cliente);
  HDC tela = GetDC(nullptr);
  HDC memoria = CreateCompatibleDC(tela);
  HBITMAP bitmap = CreateCompatibleBitmap(tela, cliente.right, cliente.bottom);
  HGDIOBJ antigo = SelectObject(memoria, bitmap);
  SendMessageW(Window, WM_PRINTCLIENT, WPARAM(memoria), PRF_CLIENT);
  const COLORREF cor = GetPixel(memoria, X, Y);
  SelectObject(memoria, antigo);
  DeleteObject(bitmap);
  DeleteDC(memoria);
  ReleaseDC(nullptr, tela);
  return TColor(cor);
}

// A form and the host windows a test makes, all gone at its end.
class TFormaAcoplavel : public ::testing::Test {
protected:
  void SetUp() override { FForm = std::make_unique<TForm>(nullptr); }
  void TearDown() override {
    FForm.reset();
    for (HWND h : FAnfitrias) DestroyWindow(h);
  }
  HWND Anfitria(int X = 0, int Y = 0, int Largura = 400, int Altura = 300) {
    FAnfitrias.push_back(CriarAnfitria(X, Y, Largura, Altura));
    return FAnfitrias.back();
  }

  std::unique_ptr<TForm> FForm;
  std::vector<HWND> FAnfitrias;
};
