// The modal input dialog: a title, a prompt, one edit box and the buttons OK (default) and
// Cancel, centred on the primary screen.
#pragma once

#include <QString>

// Shows the dialog with Value as the starting text and at most MaxLength characters (0: no
// limit). Returns true and the typed text in Value after OK; false, with Value unchanged, after
// Cancel or Escape. Runs a modal loop until the dialog closes.
bool InputQuery(const QString& ACaption, const QString& APrompt, QString& Value, int MaxLength = 255);
