#include "platform/core/MessageBox.h"

#include <cstdio>

void ShowMessageOnConsole(const QString& Text, TMsgDlgType) {
  std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
}

namespace {

TMessageBoxHook& HookAtual() {
  static TMessageBoxHook hook = &ShowMessageOnConsole;
  return hook;
}

}  // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
  TMessageBoxHook anterior = std::move(HookAtual());
  HookAtual() = hook ? std::move(hook) : TMessageBoxHook(&ShowMessageOnConsole);
  return anterior;
}

bool MessageBoxHookIsDefault() {
  using TFuncao = void (*)(const QString&, TMsgDlgType);
  const TFuncao* alvo = HookAtual().target<TFuncao>();
  return alvo && *alvo == &ShowMessageOnConsole;
}

void ShowMessageBox(const QString& Text, TMsgDlgType Type) {
  const TMessageBoxHook hook = HookAtual();  // the hook may replace itself while it runs
  hook(Text, Type);
}
