#include "keld/Outro.h"
#include "platform/core/Base.h"

#include <cstdint>
