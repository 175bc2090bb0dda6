#include "platform/rtl/SysUtils.h"

Exception::Exception(const QString &message) : FMessage(message), FWhat(message.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &message) {
  FMessage = message;
  FWhat = message.toUtf8();
}

const char *Exception::what() const noexcept { return FWhat.constData(); }

EOSError::EOSError(const QString &message, int errorCode)
    : Exception(message), FErrorCode(errorCode) {}

void Abort() { throw EAbort(QStringLiteral("Operation aborted")); }
