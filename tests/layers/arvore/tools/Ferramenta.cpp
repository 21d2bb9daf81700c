#include "data/Registro.h"

#include <windows.h>
