// main() for test programs that need a Qt application (widgets, event loops, message windows).
// Runs offscreen unless the environment names another platform (docking tests use xcb).
#include "platform/core/MessageBox.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A modal message box would stall an unattended test: messages go to standard error, and
  // forms, which put the Qt message box in place of the default only, leave this one alone.
  SetMessageBoxHook([](const QString& Text, TMsgDlgType) {
    std::fprintf(stderr, "message box: %s\n", Text.toLocal8Bit().constData());
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
