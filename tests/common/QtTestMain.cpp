// main() for test programs that need a Qt application (widgets, event loops, message windows).
// Runs offscreen unless the environment names another platform (docking tests use xcb).
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdio>

// Programs that test the module's own layers (not the host's) see its message-box hook.
#if __has_include("platform/core/MessageBox.h")
#include "platform/core/MessageBox.h"
#define KELD_GANCHO_MENSAGENS 1
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
#ifdef KELD_GANCHO_MENSAGENS
  // A modal message box would stall an unattended test: messages go to standard error, and
  // forms, which put the Qt message box in place of the default only, leave this one alone.
  SetMessageBoxHook([](const QString& Text, TMsgDlgType) {
    std::fprintf(stderr, "message box: %s\n", Text.toLocal8Bit().constData());
  });
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
