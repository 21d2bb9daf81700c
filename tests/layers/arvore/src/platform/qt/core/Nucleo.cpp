#include "data/Registro.h"
#include "platform/core/Base.h"
#include "platform/qt/gui/Pintor.h"

#include <QCoreApplication>
#include <unistd.h>
#include <windows.h>
