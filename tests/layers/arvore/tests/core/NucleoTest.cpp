#include "platform/core/Base.h"
#include "platform/qt/core/Nucleo.h"

#include <QCoreApplication>
