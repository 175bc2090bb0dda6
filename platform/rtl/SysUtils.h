#pragma once

#include <QString>
#include <QByteArray>

#include <exception>

// The root of every error this program raises. Each layer derives its own
// error classes from it; user-level code catches Exception and shows
// Message() in the message dialog.
class Exception : public std::exception {
public:
  explicit Exception(const QString &message = QString());
  ~Exception() override;

  const QString &Message() const { return FMessage; }
  void SetMessage(const QString &message);

  const char *what() const noexcept override;

private:
  QString FMessage;
  QByteArray FWhat;
};

// Conversion of a text to a number, date or other value failed.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Index out of range, duplicate in a sorted list and similar list misuse.
class EListError : public Exception {
public:
  using Exception::Exception;
};

class EStringListError : public EListError {
public:
  using EListError::EListError;
};

// Stream and file errors.
class EStreamError : public Exception {
public:
  using Exception::Exception;
};

class EFileStreamError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

class EFCreateError : public EFileStreamError {
public:
  using EFileStreamError::EFileStreamError;
};

class EFOpenError : public EFileStreamError {
public:
  using EFileStreamError::EFileStreamError;
};

class EReadError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

class EInOutError : public Exception {
public:
  using Exception::Exception;
};

class EArgumentError : public Exception {
public:
  using Exception::Exception;
};

class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

class EInvalidPointer : public Exception {
public:
  using Exception::Exception;
};

// An error of the operating system, with its error number.
class EOSError : public Exception {
public:
  EOSError(const QString &message, int errorCode);
  int ErrorCode() const { return FErrorCode; }

private:
  int FErrorCode;
};

// A silent exception: ends an operation without an error box.
class EAbort : public Exception {
public:
  using Exception::Exception;
};

// Raises EAbort with the text "Operation aborted".
[[noreturn]] void Abort();
