#include "data/Registro.h"
#include "keld/Fronteira.h"

#include <curl/curl.h>
