// The one way the module shows a message to the user. Lower layers call ShowMessageBox; the GUI
// layer installs a hook that opens a real message box, and tests install a recorder.
#pragma once

#include "platform/core/UnicodeString.h"

#include <exception>
#include <functional>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Shows Text with one OK button and returns when the user has closed it.
using TMessageBoxHook = std::function<void(const String& Text, TMsgDlgType Type)>;

// Installs a hook and returns the previous one; an empty hook restores the default, which
// writes the message to standard error (no user interface exists).
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);
void ShowMessageBox(const String& Text, TMsgDlgType Type = TMsgDlgType::mtError);
// True while no hook has replaced the default one.
bool MessageBoxHookIsDefault();
// The default hook: writes Text to standard error.
void ShowMessageOnConsole(const String& Text, TMsgDlgType Type);

// Reports an error that stops an event handler: silent refusals (EAbort) stay silent, every
// other error goes to the message box.
void HandleException(const std::exception& erro);

// Installs a hook for the lifetime of the guard and puts the previous one back.
class TMessageBoxHookGuard {
public:
  explicit TMessageBoxHookGuard(TMessageBoxHook hook) : FAnterior(SetMessageBoxHook(std::move(hook))) {}
  ~TMessageBoxHookGuard() { SetMessageBoxHook(std::move(FAnterior)); }
  TMessageBoxHookGuard(const TMessageBoxHookGuard&) = delete;
  TMessageBoxHookGuard& operator=(const TMessageBoxHookGuard&) = delete;

private:
  TMessageBoxHook FAnterior;
};
