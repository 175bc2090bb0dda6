#include "foundation/core/LogFile.h"

#include "foundation/core/SecretMask.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/file.h>
#include <sys/stat.h>

// TLogFileThread

TLogFileThread::TLogFileThread(TLogFile *ALogFile) : FLogFile(ALogFile) {
  Start();
  setPriority(QThread::IdlePriority);
}

TLogFileThread::~TLogFileThread() {
  StopAndWaitFor();
}

void TLogFileThread::Signal() {
  QMutexLocker lock(&FEventMutex);
  FSignalled = true;
  FWorkEvent.wakeOne();
}

void TLogFileThread::SetLogChanged() {
  if (!FLogChanged.exchange(true))
    Signal();
}

void TLogFileThread::StopAndWaitFor() {
  if (!isRunning())
    return;
  Terminate();
  Signal();
  setPriority(QThread::NormalPriority);
  WaitFor(); // serves an error the thread shows on the main thread meanwhile
}

QString TLogFileThread::ExceptionMessage() const {
  if (!FException)
    return QString();
  try {
    std::rethrow_exception(FException);
  } catch (const Exception &e) {
    return e.Message();
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

void TLogFileThread::Execute() {
  try {
    while (!Terminated()) {
      {
        QMutexLocker lock(&FEventMutex);
        while (!FSignalled)
          FWorkEvent.wait(&FEventMutex);
        FSignalled = false; // auto-reset
      }
      if (Terminated())
        break;
      if (FLogChanged.exchange(false)) {
        FLogFile->FlushToDisk();
        ++FFlushCount;
      }
    }
  } catch (const Exception &) {
    FException = std::current_exception();
    if (!FLogFile->SilentExceptions())
      ShowThreadError(ExceptionMessage());
  }
}

// TLogFile

TLogFile::TLogFile(const QString &AFileName, int AMaxSize) {
  FLogFileThread = std::make_unique<TLogFileThread>(this);
  SetMaxSize(AMaxSize);
  SetFileName(AFileName);
}

TLogFile::~TLogFile() {
  FLogFileThread->StopAndWaitFor();
  QMutexLocker lock(&FLock);
  CloseFile();
}

void TLogFile::CloseFile() {
  FReadStream.reset();
  if (FStream) {
    try {
      FStream->FlushToDisk();
    } catch (const Exception &) {
    }
    ::flock(FStream->Handle(), LOCK_UN);
  }
  FStream.reset();
}

void TLogFile::SetFileName(const QString &Value) {
  QMutexLocker lock(&FLock);
  if (Value == FFileName && FStream)
    return;
  CloseFile();
  FFileName = Value;
  if (FFileName.isEmpty())
    return;
  if (!QFileInfo::exists(FFileName))
    TFileStream(FFileName, fmCreate); // created, and closed again
  auto stream = std::make_unique<TFileStream>(FFileName, fmOpenReadWrite | fmShareDenyWrite);
  // Others may read the log, but only one writer may append to it.
  struct stat st;
  const bool regular = ::fstat(stream->Handle(), &st) == 0 && S_ISREG(st.st_mode);
  if (regular && ::flock(stream->Handle(), LOCK_EX | LOCK_NB) != 0)
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(FFileName, QStringLiteral("The file is in use by another writer")));
  stream->Seek(0, soEnd);
  FStream = std::move(stream);
  if (FMaxSize > 0 && FStream->Size() > FMaxSize)
    Cut(0);
}

void TLogFile::SetMaxSize(int Value) {
  QMutexLocker lock(&FLock);
  int rounded = Value <= 0 ? 0 : int((qint64(Value) + 1023) / 1024 * 1024);
  if (rounded == FMaxSize)
    return;
  FMaxSize = rounded;
  FDecreaseSize = FMaxSize <= 0 ? 0 : qMax(FMaxSize / 64, 128);
  if (FStream && FMaxSize > 0 && FStream->Size() > FMaxSize) {
    try {
      Cut(0);
    } catch (const Exception &) {
      if (!FSilentExceptions)
        throw;
    }
  }
}

qint64 TLogFile::FileSize() {
  QMutexLocker lock(&FLock);
  return FStream ? FStream->Size() : 0;
}

void TLogFile::MakeRoom(qint64 Bytes) {
  if (FStream && FMaxSize > 0 && FStream->Size() + Bytes > FMaxSize)
    Cut(Bytes);
}

// Cuts the oldest part of the file so that Bytes more fit under the
// maximum: at least down to maximum - decrease size, in steps of 4 bytes,
// and never between the halves of a pair, so that the kept part starts on
// a character.
void TLogFile::Cut(qint64 Bytes) {
  if (FDecreaseSize <= 0 || FMaxSize <= 0)
    return;
  const qint64 size = FStream->Size();
  const qint64 keep = FMaxSize - FDecreaseSize;
  qint64 excess = qMax(size - keep, size + Bytes - FMaxSize);
  if (excess <= 0)
    return;
  excess = (excess + 3) / 4 * 4;
  if (excess > size)
    excess = size;
  if (!FReadStream)
    FReadStream = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyNone);
  if (excess + 2 <= size) {
    // The low half of a pair goes with its high half.
    unsigned char unit[2];
    FReadStream->Seek(excess, soBeginning);
    FReadStream->ReadBuffer(unit, 2);
    if (QChar::isLowSurrogate(unit[0] | unit[1] << 8))
      excess += 2;
  }
  const qint64 kept = size - excess;
  QByteArray buffer(qMin<qint64>(kept, 65536), Qt::Uninitialized);
  for (qint64 done = 0; done < kept;) {
    const qint64 n = qMin<qint64>(buffer.size(), kept - done);
    FReadStream->Seek(excess + done, soBeginning);
    FReadStream->ReadBuffer(buffer.data(), n);
    FStream->Seek(done, soBeginning);
    FStream->WriteBuffer(buffer.constData(), n);
    done += n;
  }
  FStream->SetSize(kept);
  FStream->Seek(0, soEnd);
}

void TLogFile::WriteBytes(const QByteArray &Bytes) {
  MakeRoom(Bytes.size());
  FStream->Seek(0, soEnd);
  FStream->WriteBuffer(Bytes);
  FLogFileThread->SetLogChanged();
}

namespace {
QByteArray Utf16Le(const QString &s) {
  return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// The newest part of a text that fits in maxBytes, starting on a whole
// character (the low half of a pair is dropped with its high half).
QString NewestPart(const QString &text, int maxBytes) {
  if (maxBytes <= 0 || text.size() * 2 <= maxBytes)
    return text;
  qsizetype from = text.size() - maxBytes / 2;
  if (text.at(from).isLowSurrogate())
    ++from;
  return text.mid(from);
}

// A line as the file holds it: every line break inside it (LF, CR LF or a
// lone CR) becomes CR LF, as the one that ends it; a statement of several
// lines reads like the others.
QString FileLine(const QString &text) {
  QString line;
  line.reserve(text.size() + 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
        ++i;
      line += QStringLiteral("\r\n");
    } else {
      line += c;
    }
  }
  return line + QStringLiteral("\r\n");
}
} // namespace

void TLogFile::Write(const QString &AString) {
  QMutexLocker lock(&FLock);
  if (!FStream || AString.isEmpty())
    return;
  try {
    // Logs carry statements; no password reaches the disk in clear.
    // Only the newest part of a text longer than the maximum fits at all.
    WriteBytes(Utf16Le(NewestPart(MaskSecrets(AString), FMaxSize)));
  } catch (const Exception &) {
    if (!FSilentExceptions)
      throw;
  }
}

void TLogFile::WriteLine(const QString &AString) {
  QMutexLocker lock(&FLock);
  if (!FStream)
    return;
  try {
    WriteBytes(Utf16Le(NewestPart(FileLine(MaskSecrets(AString)), FMaxSize)));
  } catch (const Exception &) {
    if (!FSilentExceptions)
      throw;
  }
}

void TLogFile::ClearLog() {
  QMutexLocker lock(&FLock);
  if (!FStream)
    return;
  try {
    FStream->SetSize(0);
    FStream->Seek(0, soEnd);
  } catch (const Exception &) {
    if (!FSilentExceptions)
      throw;
  }
}

void TLogFile::FlushToDisk() {
  QMutexLocker lock(&FLock);
  if (FStream)
    FStream->FlushToDisk();
}
