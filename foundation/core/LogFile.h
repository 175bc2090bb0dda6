#pragma once

#include "foundation/core/SafeThread.h"
#include "platform/rtl/Streams.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <memory>

class ELogFileException : public Exception {
public:
  using Exception::Exception;
};

class TLogFile;

// Flushes the log file to disk after writes, one flush per burst of writes.
class TLogFileThread : public TSafeThread {
public:
  explicit TLogFileThread(TLogFile *ALogFile);
  ~TLogFileThread() override;

  void SetLogChanged();
  void StopAndWaitFor();
  QString ExceptionMessage() const;
  int FlushCount() const { return FFlushCount.load(); }

protected:
  void Execute() override;

private:
  void Signal();

  TLogFile *FLogFile;
  QMutex FEventMutex;
  QWaitCondition FWorkEvent;
  bool FSignalled = false;
  std::atomic<bool> FLogChanged{false};
  std::atomic<int> FFlushCount{0};
  std::exception_ptr FException;
};

// Appends lines (UTF-16 LE, each ended by CR LF, no byte-order mark) to a
// file whose size is capped: when the next write would pass the maximum,
// the oldest part of the file is cut away, so the file keeps the newest
// lines. Writes may come from any thread.
class TLogFile {
public:
  TLogFile(const QString &AFileName, int AMaxSize);
  ~TLogFile();
  TLogFile(const TLogFile &) = delete;
  TLogFile &operator=(const TLogFile &) = delete;

  void Write(const QString &AString);
  // The text and CR LF; a line break inside the text (LF, CR LF or CR) is
  // written as CR LF too.
  void WriteLine(const QString &AString);
  void ClearLog();

  const QString &FileName() const { return FFileName; }
  // Opens the file (created when missing), positioned at its end; a file
  // that cannot be opened raises the file error.
  void SetFileName(const QString &Value);
  int MaxSize() const { return FMaxSize; }
  // Rounded up to a multiple of 1024; 0 or less means no limit.
  void SetMaxSize(int Value);
  int DecreaseSize() const { return FDecreaseSize; }
  bool SilentExceptions() const { return FSilentExceptions; }
  void SetSilentExceptions(bool Value) { FSilentExceptions = Value; }
  bool IsOpen() const { return FStream != nullptr; }
  qint64 FileSize();

  TLogFileThread *LogFileThread() const { return FLogFileThread.get(); }
  // Hands the written data to the disk; called by the flusher thread.
  void FlushToDisk();

private:
  void CloseFile();
  void MakeRoom(qint64 Bytes);
  void Cut(qint64 Bytes);
  void WriteBytes(const QByteArray &Bytes);

  std::unique_ptr<TLogFileThread> FLogFileThread;
  std::unique_ptr<TFileStream> FStream;
  std::unique_ptr<TFileStream> FReadStream;
  QString FFileName;
  int FMaxSize = 0;
  int FDecreaseSize = 0;
  bool FSilentExceptions = true;
  QMutex FLock;
};
