/*
 * Sends messages and reported errors through one process-wide hook, which writes to standard error
 * until another is installed.
 */
#include "platform/core/MessageBox.h"

#include "platform/core/SysUtils.h"

#include <cstdio>

void ShowMessageOnConsole(const String& Text, TMsgDlgType) {
  std::fprintf(stderr, "%s\n", Text.ToUtf8().c_str());
}

namespace {

TMessageBoxHook& HookAtual() {
  // Built on first use, so a message shown during another file's static initialization still finds
  // a hook.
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
  using TFuncao = void (*)(const String&, TMsgDlgType);
  // target gives null unless the hook holds a plain function pointer of this type, so a lambda
  // counts as a replacement.
  const TFuncao* alvo = HookAtual().target<TFuncao>();
  return alvo && *alvo == &ShowMessageOnConsole;
}

void ShowMessageBox(const String& Text, TMsgDlgType Type) {
  const TMessageBoxHook hook = HookAtual();  // the hook may replace itself while it runs
  hook(Text, Type);
}

void HandleException(const std::exception& erro) {
  if (dynamic_cast<const EAbort*>(&erro)) return;
  const auto* nosso = dynamic_cast<const Exception*>(&erro);
  ShowMessageBox(nosso ? nosso->Message() : String::FromUtf8(erro.what()), TMsgDlgType::mtError);
}
