#include "data/Registro.h"
#include "platform/core/Base.h"
#include "sheetfw/Ficha.h"

#include <QString>
#include <X11/Xlib.h>
#include <vector>
