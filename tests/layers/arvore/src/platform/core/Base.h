#include "keld/Fronteira.h"

#include <unistd.h>
