/*
 * Turns a plain call into an EAbort with its default message.
 */
#include "platform/core/SysUtils.h"

void Abort() {
  throw EAbort();
}
