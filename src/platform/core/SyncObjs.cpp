#include "platform/core/SyncObjs.h"
