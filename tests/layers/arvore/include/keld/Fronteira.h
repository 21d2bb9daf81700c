#include "keld/Outro.h"
#include "platform/core/Base.h"

#ifdef __linux__
#endif
