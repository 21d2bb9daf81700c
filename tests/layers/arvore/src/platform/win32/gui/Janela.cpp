#include "platform/core/Base.h"

#include <QWidget>
#include <windows.h>
