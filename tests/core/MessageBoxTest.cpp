#include "platform/core/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MessageBoxHook, GuardInstallsARecorderAndRestoresThePreviousHook) {
  std::vector<QString> externos, internos;
  TMessageBoxHookGuard externo([&](const QString& t, TMsgDlgType) { externos.push_back(t); });
  {
    TMessageBoxHookGuard interno([&](const QString& t, TMsgDlgType) { internos.push_back(t); });
    ShowMessageBox(QStringLiteral("um"));
  }
  ShowMessageBox(QStringLiteral("dois"));
  EXPECT_EQ(internos, std::vector<QString>{QStringLiteral("um")});
  EXPECT_EQ(externos, std::vector<QString>{QStringLiteral("dois")});
}

TEST(MessageBoxHook, ReportsWhetherTheDefaultHookIsInstalled) {
  EXPECT_TRUE(MessageBoxHookIsDefault());
  {
    TMessageBoxHookGuard gravador([](const QString&, TMsgDlgType) {});
    EXPECT_FALSE(MessageBoxHookIsDefault());
    SetMessageBoxHook({});  // an empty hook puts the default back
    EXPECT_TRUE(MessageBoxHookIsDefault());
  }
  EXPECT_TRUE(MessageBoxHookIsDefault());
}

}  // namespace
