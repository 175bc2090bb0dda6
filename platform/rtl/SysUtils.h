#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

class QObject;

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

// The application's exception handler: shows an error that reached the
// program's event dispatch, or one raised where it may not go further (a
// destructor, a timer's tick). Sender is the object it came from, or null.
// The program sets it at start-up; without one the message is written to the
// standard error output. EAbort is silent either way.
using TApplicationExceptionHandler = std::function<void(QObject *Sender, std::exception_ptr E)>;
void SetApplicationExceptionHandler(TApplicationExceptionHandler Handler);
// Hands the error to the application's exception handler; never throws.
// Inside a catch block pass std::current_exception().
void HandleApplicationException(QObject *Sender, std::exception_ptr E);

// ---------------------------------------------------------------------------
// Locale format settings

// The number, currency and date conventions that formatting and parsing use.
// The process-wide FormatSettings is filled from the user's locale at start;
// TFormatSettings::Invariant() is the fixed form (point, comma) for texts that
// must read back the same everywhere.
struct TFormatSettings {
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
  QChar ListSeparator = QLatin1Char(',');
  QString CurrencyString = QStringLiteral("$");
  quint8 CurrencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  quint8 NegCurrFormat = 0;  // 0..15 as the Windows locale numbers them
  quint8 CurrencyDecimals = 2;
  QChar DateSeparator = QLatin1Char('/');
  QChar TimeSeparator = QLatin1Char(':');
  QString ShortDateFormat = QStringLiteral("M/d/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
  QString ShortTimeFormat = QStringLiteral("h:mm AMPM");
  QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QStringList ShortMonthNames; // 12 entries, January first
  QStringList LongMonthNames;
  QStringList ShortDayNames; // 7 entries, Sunday first
  QStringList LongDayNames;
  int TwoDigitYearCenturyWindow = 50;

  static TFormatSettings FromLocale(const QLocale &locale);
  static const TFormatSettings &Invariant();
};

// The user's settings, filled from QLocale::system() at start. They are
// read here and changed only through ChangeFormatSettings, so that a reader
// that keeps what it made of them (a compiled date format asked for every
// value shown) can tell by one number, FormatSettingsStamp, that they are
// still the ones it made it of.
extern const TFormatSettings &FormatSettings;

namespace FormatSettingsDetail {
extern std::atomic<quint64> Stamp;
}

// A number that every change of FormatSettings moves on.
inline quint64 FormatSettingsStamp() {
  return FormatSettingsDetail::Stamp.load(std::memory_order_relaxed);
}

// A change of FormatSettings, made through it while it lasts:
//   ChangeFormatSettings()->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
//   *ChangeFormatSettings() = saved;
// The stamp moves on at every access and again when the change ends, so
// that a value read between two writes through one change sees the first.
class TFormatSettingsChange {
public:
  TFormatSettingsChange() = default;
  TFormatSettingsChange(const TFormatSettingsChange &) = delete;
  TFormatSettingsChange &operator=(const TFormatSettingsChange &) = delete;
  ~TFormatSettingsChange() { Moved(); }

  TFormatSettings *operator->() const { return &Settings(); }
  TFormatSettings &operator*() const { return Settings(); }

private:
  static void Moved() { FormatSettingsDetail::Stamp.fetch_add(1, std::memory_order_relaxed); }
  static TFormatSettings &Settings();
};

inline TFormatSettingsChange ChangeFormatSettings() {
  return {};
}

// ---------------------------------------------------------------------------
// Format

// One argument of Format: the kinds an "array of const" carries.
class TVarRec {
public:
  enum TKind { vkInteger, vkInt64, vkExtended, vkString, vkChar, vkPointer, vkVariant };

  TVarRec(int v) : FKind(vkInteger), FInt(v) {}
  TVarRec(unsigned v) : FKind(vkInt64), FInt(v) {}
  TVarRec(long v) : FKind(vkInt64), FInt(v) {}
  TVarRec(unsigned long v) : FKind(vkInt64), FInt(static_cast<qint64>(v)) {}
  TVarRec(long long v) : FKind(vkInt64), FInt(v) {}
  TVarRec(unsigned long long v) : FKind(vkInt64), FInt(static_cast<qint64>(v)) {}
  TVarRec(double v) : FKind(vkExtended), FFloat(v) {}
  TVarRec(float v) : FKind(vkExtended), FFloat(v) {}
  TVarRec(const QString &v) : FKind(vkString), FString(v) {}
  TVarRec(const char *v) : FKind(vkString), FString(QString::fromUtf8(v)) {}
  TVarRec(const QByteArray &v) : FKind(vkString), FString(QString::fromUtf8(v)) {}
  TVarRec(QLatin1String v) : FKind(vkString), FString(v) {}
  TVarRec(QStringView v) : FKind(vkString), FString(v.toString()) {}
  TVarRec(const std::string &v) : FKind(vkString), FString(QString::fromStdString(v)) {}
  TVarRec(QChar v) : FKind(vkChar), FString(v) {}
  TVarRec(char v) : FKind(vkChar), FString(QChar::fromLatin1(v)) {}
  TVarRec(const void *v) : FKind(vkPointer), FPointer(v) {}
  TVarRec(const QVariant &v) : FKind(vkVariant), FVariant(v) {}

  TKind Kind() const { return FKind; }
  qint64 AsInteger() const { return FInt; }
  double AsFloat() const { return FFloat; }
  const QString &AsString() const { return FString; }
  const void *AsPointer() const { return FPointer; }
  const QVariant &AsVariant() const { return FVariant; }

private:
  TKind FKind;
  qint64 FInt = 0;
  double FFloat = 0;
  QString FString;
  const void *FPointer = nullptr;
  QVariant FVariant;
};

using TVarRecList = QList<TVarRec>;

// Formats like the RTL's Format: "%" [index ":"] ["-"] [width] ["." prec] type
// with the types d u e f g n m p s x, "*" for width or precision taken from
// the arguments and "%%" for a percent sign. A bad format or an argument of
// the wrong kind raises EConvertError.
QString Format(const QString &format, const TVarRecList &args);
QString Format(const QString &format, const TVarRecList &args, const TFormatSettings &settings);
inline QString Format(const QString &format, std::initializer_list<TVarRec> args) {
  return Format(format, TVarRecList(args));
}
inline QString Format(const QString &format, std::initializer_list<TVarRec> args,
                      const TFormatSettings &settings) {
  return Format(format, TVarRecList(args), settings);
}

// ---------------------------------------------------------------------------
// Integer conversions. Texts may carry leading blanks, a sign, and "$", "0x"
// or "0X" for hexadecimal digits.

QString IntToStr(qint64 value);
QString IntToHex(qint64 value, int digits);
int StrToInt(const QString &s);
int StrToIntDef(const QString &s, int defaultValue);
bool TryStrToInt(const QString &s, int &value);
qint64 StrToInt64(const QString &s);
qint64 StrToInt64Def(const QString &s, qint64 defaultValue);
bool TryStrToInt64(const QString &s, qint64 &value);

// ---------------------------------------------------------------------------
// Float conversions

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General form with 15 significant digits ("1.5", "1E20", "1E-5").
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings &settings);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &settings);
// Blanks around the number are allowed; the decimal separator is the settings'.
double StrToFloat(const QString &s);
double StrToFloat(const QString &s, const TFormatSettings &settings);
double StrToFloatDef(const QString &s, double defaultValue);
double StrToFloatDef(const QString &s, double defaultValue, const TFormatSettings &settings);
bool TryStrToFloat(const QString &s, double &value);
bool TryStrToFloat(const QString &s, double &value, const TFormatSettings &settings);

// ---------------------------------------------------------------------------
// Booleans and small string helpers

QString BoolToStr(bool value, bool useBoolStrs = false);
bool StrToBool(const QString &s);
bool StrToBoolDef(const QString &s, bool defaultValue);
bool TryStrToBool(const QString &s, bool &value);

// UTF-8 bytes as text, every character kept: QString::fromUtf8 leaves out a
// byte order mark at the start, which is a character of a value stored in a
// column ("\xEF\xBB\xBFabc" is four characters there).
QString Utf8ToText(QByteArrayView bytes);

// Trim removes characters up to the blank (control characters included).
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
QString UpperCase(const QString &s);
QString LowerCase(const QString &s);
int CompareStr(const QString &a, const QString &b);
int CompareText(const QString &a, const QString &b);
bool SameText(const QString &a, const QString &b);
QString QuotedStr(const QString &s);
QString AnsiQuotedStr(const QString &s, QChar quote);
// Reads a quoted text starting at pos (the opening quote), two quotes standing
// for one; pos ends after the closing quote, or at the end without one. When
// the text at pos does not start with the quote, returns empty and keeps pos.
QString AnsiExtractQuotedStr(const QString &s, int &pos, QChar quote);
QString AnsiDequotedStr(const QString &s, QChar quote);

// ---------------------------------------------------------------------------
// File names

QString ExtractFileName(const QString &fileName);
QString ExtractFilePath(const QString &fileName);
QString ExtractFileExt(const QString &fileName);
QString ChangeFileExt(const QString &fileName, const QString &extension);
QString IncludeTrailingPathDelimiter(const QString &path);
QString ExcludeTrailingPathDelimiter(const QString &path);
bool FileExists(const QString &fileName);
bool DirectoryExists(const QString &path);

// A value outside its allowed range (a negative length, an index past a bound).
class ERangeError : public Exception {
public:
  using Exception::Exception;
};

// A memory block could not be had.
class EOutOfMemory : public Exception {
public:
  using Exception::Exception;
};
