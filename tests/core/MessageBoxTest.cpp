/*
 * Exercises the replaceable message box hook with recorders in place of the default one. Guards
 * nest, and the end of a guard's scope brings back the hook that was there before it.
 */
#include "platform/core/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MessageBoxHook, GuardInstallsARecorderAndRestoresThePreviousHook) {
  std::vector<String> externos, internos;
  TMessageBoxHookGuard externo([&](const String& t, TMsgDlgType) { externos.push_back(t); });
  {
    TMessageBoxHookGuard interno([&](const String& t, TMsgDlgType) { internos.push_back(t); });
    ShowMessageBox(String(u"um"));
  }
  ShowMessageBox(String(u"dois"));
  EXPECT_EQ(internos, std::vector<String>{String(u"um")});
  EXPECT_EQ(externos, std::vector<String>{String(u"dois")});
}

TEST(MessageBoxHook, ReportsWhetherTheDefaultHookIsInstalled) {
  EXPECT_TRUE(MessageBoxHookIsDefault());
  {
    TMessageBoxHookGuard gravador([](const String&, TMsgDlgType) {});
    EXPECT_FALSE(MessageBoxHookIsDefault());
    // Done while the guard is still in scope, so its destructor later restores the saved hook,
    // here the default again.
    SetMessageBoxHook({});  // an empty hook puts the default back
    EXPECT_TRUE(MessageBoxHookIsDefault());
  }
  EXPECT_TRUE(MessageBoxHookIsDefault());
}

}  // namespace
