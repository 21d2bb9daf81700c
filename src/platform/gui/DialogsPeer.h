// The native modal dialogs under Dialogs.h and the on-screen message box. One backend per build
// defines them; they run on the user-interface thread and return when the dialog has closed.
#pragma once

#include "platform/core/MessageBox.h"
#include "platform/core/UnicodeString.h"

#include <vector>

// Title, prompt, one edit box starting with Value (all selected) and taking at most MaxLength
// characters (0: no limit), OK (default) and Cancel, centred on the primary screen. True and the
// text in Value after OK; false, Value untouched, after Cancel or Escape.
bool PeerInputQuery(const String& Caption, const String& Prompt, String& Value, int MaxLength);

// One choice of file type: its description and its patterns, ';'-separated ("*.png;*.jpg").
struct TFileFilter {
  String Description;
  String Patterns;

  friend bool operator==(const TFileFilter&, const TFileFilter&) = default;
};
// The description|patterns pairs of a filter text, in order; a description without patterns
// at the end is dropped.
std::vector<TFileFilter> FileFiltersOf(const String& Filter);

// Picks one existing file, as PromptForFileName describes; Filters empty: every file.
bool PeerPromptForFileName(String& FileName, const std::vector<TFileFilter>& Filters, const String& Title,
                           const String& InitialDir);

// The title of a message box of the kind ("Erro", "Aviso", ...).
String MessageBoxTitle(TMsgDlgType Type);
// An icon for the kind, the title for it, the text, one OK button; modal.
void PeerMessageBox(const String& Text, TMsgDlgType Type);
