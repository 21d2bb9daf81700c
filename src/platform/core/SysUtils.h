// The platform's exception classes. Errors are exceptions; refusals the user should not see are
// EAbort descendants.
#pragma once

#include "platform/core/UnicodeString.h"

#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(String message) : FMessage(std::move(message)), FUtf8(FMessage.ToUtf8()) {}
  const String& Message() const { return FMessage; }
  // The message in UTF-8.
  const char* what() const noexcept override { return FUtf8.c_str(); }

private:
  String FMessage;
  std::string FUtf8;
};

// Silent refusal: callers that see it stop what they do without telling the user.
class EAbort : public Exception {
public:
  explicit EAbort(String message = u"Operation aborted") : Exception(std::move(message)) {}
};

// Freeing an object that may not be freed (an interfaced object that is still referenced).
class EInvalidPointer : public Exception {
public:
  EInvalidPointer() : Exception(u"Invalid pointer operation") {}
};

// A value that cannot be converted to the requested type.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Raises EAbort, the silent refusal.
[[noreturn]] void Abort();
