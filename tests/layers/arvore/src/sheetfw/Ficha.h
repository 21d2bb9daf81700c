#include "data/Registro.h"
#include "keld/Fronteira.h"
#include "platform/qt/gui/Pintor.h"

#include <curl/curl.h>

#ifdef _WIN32
#endif
