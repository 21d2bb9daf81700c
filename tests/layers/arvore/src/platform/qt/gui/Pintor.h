#include "platform/core/Base.h"
#include "platform/qt/core/Nucleo.h"
#include "platform/win32/gui/Janela.h"

#include <QPainter>
#include <xcb/xcb.h>

#ifdef Q_OS_LINUX
#endif
