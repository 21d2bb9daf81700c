// The platform's exception classes. Errors are exceptions; refusals the user should not see are
// EAbort descendants.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
  explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
  const QString& Message() const { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }

private:
  QString FMessage;
  QByteArray FUtf8;
};

// Silent refusal: callers that see it stop what they do without telling the user.
class EAbort : public Exception {
public:
  explicit EAbort(QString message = QStringLiteral("Operation aborted")) : Exception(std::move(message)) {}
};

// Freeing an object that may not be freed (an interfaced object that is still referenced).
class EInvalidPointer : public Exception {
public:
  EInvalidPointer() : Exception(QStringLiteral("Invalid pointer operation")) {}
};

// A value that cannot be converted to the requested type.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Raises EAbort, the silent refusal.
[[noreturn]] void Abort();
