#include "platform/qt/gui/Pintor.h"

#include <QWidget>
#include <unistd.h>
