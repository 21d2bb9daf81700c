/*
 * Types into edit boxes and memos as a user would and compares the resulting text. A subclass of
 * TEdit overrides the key hooks to show that a key set to zero never reaches the text, and logs
 * whether each change came from code or from typing. The other tests cover the length limit,
 * scroll bars, line breaks and read-only mode.
 */
#include "common/Componentes.h"
#include "common/Entrada.h"
#include "platform/gui/StdCtrls.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An edit box that drops digits and records what its hooks see.
class TCaixaSemDigitos : public TEdit {
public:
  using TEdit::TEdit;
  std::vector<bool> Mudancas;  // SettingText() at each change
  int Saidas = 0;

protected:
  void KeyPress(char16_t& Key) override {
    // Key is a reference: setting it to zero is what swallows the character.
    if (Key >= u'0' && Key <= u'9') Key = 0;
  }
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override {
    if (Key == VK_DELETE) Key = 0;
  }
  void Change() override {
    Mudancas.push_back(SettingText());
    TEdit::Change();
  }
  void DoExit() override { ++Saidas; }
};

TEST(TCustomEdit, HooksDropKeysAndTellTypingFromCode) {
  TForm form(nullptr);
  TCaixaSemDigitos caixa(nullptr, &form);
  form.Show();
  Digitar(caixa, u"a1b2");
  EXPECT_EQ(caixa.Text(), QStringLiteral("ab"));
  EXPECT_TRUE(caixa.Modified());
  // Moves the caret before "a"; at the end of the text Delete would have nothing to remove and the
  // check would prove nothing.
  Teclar(caixa, VK_HOME);
  Teclar(caixa, VK_DELETE);
  EXPECT_EQ(caixa.Text(), QStringLiteral("ab"));

  caixa.SetText(QStringLiteral("xyz"));
  EXPECT_FALSE(caixa.Modified());
  // One entry each for "a" and "b", none for the dropped digits or the Delete, then true for
  // SetText.
  EXPECT_EQ(caixa.Mudancas, (std::vector<bool>{false, false, true}));
}

TEST(TCustomEdit, MaxLengthLimitsTypingInEditBoxesAndZeroMeansNone) {
  TForm form(nullptr);
  TEdit caixa(nullptr, &form);
  caixa.SetMaxLength(3);
  Digitar(caixa, u"abcdef");
  EXPECT_EQ(caixa.Text(), QStringLiteral("abc"));
  caixa.SetMaxLength(0);
  Digitar(caixa, u"de");
  caixa.SetText(QString(40000, QLatin1Char('x')));  // beyond Qt's own default limit
  EXPECT_EQ(caixa.Text().Length(), 40000);
}

TEST(TCustomMemo, IsAMultiLineBoxWithItsScrollBars) {
  TForm form(nullptr);
  TMemo memo(nullptr, &form);
  memo.SetScrollBars(TScrollStyle::ssVertical);
  EXPECT_TRUE(memo.MultiLine());
  EXPECT_EQ(EditorDeMemo(memo)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  memo.SetText(QStringLiteral("um\ndois"));
  EXPECT_EQ(memo.Text(), QStringLiteral("um\ndois"));
  memo.SetReadOnly(true);
  Digitar(memo, u"x");
  EXPECT_EQ(memo.Text(), QStringLiteral("um\ndois"));
}

}  // namespace
