#include "data/Registro.h"
#include "keld/Fronteira.h"
#include "platform/qt/gui/Pintor.h"

#include <dlfcn.h>
