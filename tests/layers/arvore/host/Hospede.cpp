#include "data/Registro.h"
#include "keld/Fronteira.h"

#include <dlfcn.h>
