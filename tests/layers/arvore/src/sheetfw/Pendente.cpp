#include "platform/qt/gui/Pintor.h"

#include <QString>

#if defined(Q_OS_LINUX)
#endif
