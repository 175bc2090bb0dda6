// The message lookup of the export library and the result display thread.

#include "exportlib/core/Outfeed4.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The library's own texts (what string resources give on the platform).
QString BuiltInText(int id) {
  switch (id) {
  case 34014:
    return QStringLiteral("Export source (%s) is not assigned");
  case 34015:
    return QStringLiteral("Sheet %s define with error: %s");
  case 34016:
    return QStringLiteral("Export source (%s) is closed");
  case 34017:
    return QStringLiteral("Export source (%s) is empty");
  case 34023:
    return QStringLiteral("Result file name not present");
  case 34024:
    return QStringLiteral("You need install and register the MS Access application");
  case 34025:
    return QStringLiteral("Directory \"%s\" not found and cannot be created");
  case 34272:
    return QStringLiteral("None");
  case 34610:
    return QStringLiteral("Sheet1");
  case 34656:
    return QStringLiteral("Table1");
  case 34822:
    return QStringLiteral(
        "Export is aborted. The number of lines in the Excel sheet cannot exceed 65536.");
  case 34823:
    return QStringLiteral(
        "Export is aborted. The number of lines in the Excel sheet cannot exceed 1048576.");
  case 34903:
    return QStringLiteral(
        "The error while creating Access database. Probably the data provider is not installed.");
  case 35001:
    return QStringLiteral(
        "Export is aborted. The number of columns in the Excel sheet cannot exceed 255.");
  default:
    return QString();
  }
}

} // namespace

// ---------------------------------------------------------------------------
// TOutfeedLocale

QString TOutfeedLocale::LoadStr(int id) {
  if (OnLocalize) {
    QString result;
    OnLocalize(id, result);
    if (!result.isEmpty())
      return result;
  }
  QString text;
  for (const auto &[key, value] : FTable)
    if (key == id) {
      text = value;
      break;
    }
  if (text.isEmpty())
    text = BuiltInText(id);
  return text.left(1023);
}

void TOutfeedLocale::LoadDll(const QString &name) {
  UnloadDll();
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  for (QString line : lines) {
    line = line.trimmed();
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
      continue;
    bool ok = false;
    const int id = line.left(eq).trimmed().toInt(&ok);
    if (ok)
      FTable.emplace_back(id, line.mid(eq + 1));
  }
  FLoaded = true;
}

void TOutfeedLocale::UnloadDll() {
  FTable.clear();
  FLoaded = false;
}

TOutfeedLocale *GetExportLocale() {
  static TOutfeedLocale locale;
  return &locale;
}

QString LoadExportString(int id) {
  return GetExportLocale()->LoadStr(id);
}

// ---------------------------------------------------------------------------
// TShowResultThread

struct TShowResultThread::State {
  std::mutex Mutex;
  std::condition_variable Changed;
  TOutfeed4 *Export = nullptr;
  bool Cancelled = false;
  bool Done = false;
  std::thread Thread;
};

TShowResultThread::TShowResultThread(TOutfeed4 *AExport) : FState(std::make_shared<State>()) {
  FState->Export = AExport;
  std::shared_ptr<State> state = FState;
  FState->Thread = std::thread([state] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
      std::lock_guard<std::mutex> lock(state->Mutex);
      state->Done = true;
      state->Changed.notify_all();
      return;
    }
    // The result is shown by the main thread; this thread only waits for it.
    QMetaObject::invokeMethod(
        app,
        [state] {
          std::lock_guard<std::mutex> lock(state->Mutex);
          if (!state->Cancelled && !state->Done) {
            try {
              state->Export->ShowResult();
            } catch (...) {
              // a file the shell cannot show is the shell's affair
            }
          }
          state->Done = true;
          state->Changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(state->Mutex);
    state->Changed.wait(lock, [&] { return state->Done || state->Cancelled; });
  });
}

bool TShowResultThread::Wait(int msecs) {
  QElapsedTimer timer;
  timer.start();
  QCoreApplication *app = QCoreApplication::instance();
  const bool onMainThread = app && QThread::currentThread() == app->thread();
  while (true) {
    {
      std::unique_lock<std::mutex> lock(FState->Mutex);
      if (FState->Done)
        return true;
      if (!onMainThread) {
        const qint64 left = msecs - timer.elapsed();
        if (left <= 0)
          return false;
        FState->Changed.wait_for(lock, std::chrono::milliseconds(left),
                                 [&] { return FState->Done; });
        return FState->Done;
      }
    }
    if (timer.elapsed() >= msecs)
      return false;
    // On the main thread the display itself needs the event loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

TShowResultThread::~TShowResultThread() {
  {
    std::lock_guard<std::mutex> lock(FState->Mutex);
    FState->Cancelled = true;
    FState->Changed.notify_all();
  }
  if (FState->Thread.joinable())
    FState->Thread.join();
}
