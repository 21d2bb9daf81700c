// The keyboard between keld-host and a docked view, in the XEMBED messages that a docked window
// understands: the host hands the keyboard to the view ("focus in") and hears when Tab leaves the
// view again ("focus next", "focus prev").
#pragma once

#include <QByteArray>
#include <QWidget>
#include <optional>

enum class TEntradaTeclado { Atual, Primeiro, Ultimo };

// Hands the keyboard to the window docked into janela: to its current control, its first or its
// last. Does nothing when nothing is docked there.
void EntregarTeclado(WId janela, TEntradaTeclado entrada);

// For a native event of the docking window: true when the view let Tab leave forward, false
// when backward, nothing for any other event.
std::optional<bool> SaidaDoTeclado(const QByteArray& tipo, const void* mensagem);
