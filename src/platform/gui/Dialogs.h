// The modal dialogs of the platform: the input dialog (a title, a prompt, one edit box and the
// buttons OK (default) and Cancel) and the file dialog that picks an existing file. Both are
// centred on the primary screen and run a modal loop until they close.
#pragma once

#include "platform/core/UnicodeString.h"

// Shows the dialog with Value as the starting text, selected, and at most MaxLength characters
// (0: no limit). Returns true and the typed text in Value after OK; false, with Value unchanged,
// after Cancel or Escape.
bool InputQuery(const String& ACaption, const String& APrompt, String& Value, int MaxLength = 255);

// Asks for one existing file. AFilter lists the choices of file type as description|patterns
// pairs ("Imagens|*.png;*.jpg|Todos os arquivos|*"), the first one chosen; without one every
// file is offered. The dialog opens in AInitialDir, or else in the folder of AFileName, with
// AFileName selected when it names a file. Returns true and the chosen file's full path in
// AFileName; false, with AFileName unchanged, when the dialog is cancelled.
bool PromptForFileName(String& AFileName, const String& AFilter = {}, const String& ATitle = {},
                       const String& AInitialDir = {});
