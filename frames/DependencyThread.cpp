#include "frames/DependencyThread.h"

#include "appcore/BaseServer.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDependencyFm.h"
#include "platform/rtl/SysUtils.h"

namespace {

QString ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception &e) {
    return e.Message();
  } catch (const std::exception &e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

// The plural name of the kind a collection holds ("Tables").
QString CollectionKindNames(TRefreshableMetaCollection *collection) {
  TBaseServer *server = GetServerKind();
  if (!server || !collection)
    return QString();
  int image = -1;
  if (collection->Count() > 0) {
    image = server->GetObjectImgIndex(collection->GetItems(0), false);
  } else if (collection->ItemClass()) {
    std::unique_ptr<TCollectionItem> probe(collection->ItemClass()(nullptr));
    if (probe)
      image = server->GetClassImgIndex(probe->metaObject());
  }
  return image < 0 ? QString() : server->GetObjectNames(image);
}

} // namespace

TDependencyThread::TDependencyThread(TBaseDependencyFrame *owner)
    : FChannel(std::make_shared<TThreadChannel>()) {
  FChannel->Owner = owner;
  FSource = owner ? owner->Database() : nullptr;
}

TDependencyThread::~TDependencyThread() {
  if (isRunning()) {
    Terminate();
    wait();
  }
  CloseSession();
  FRepository.reset();
}

void TDependencyThread::CloseSession() {
  try {
    if (FDatabase && FDatabase->Active())
      FDatabase->Disconnect();
  } catch (...) {
    // a lost connection has nothing left to close
  }
}

void TDependencyThread::Init() {
  if (FRepository)
    return;
  FRepository = CreateRepository();
  if (!FRepository || !FSource)
    return;
  FDatabase = CopyDatabase(FRepository.get(), FSource);
  FDatabase->SetLoginPrompt(false);
  FDatabase->SetModified(false);
}

TManagerDatabase *TDependencyThread::CopyDatabase(TMetaRepository *repository,
                                                  TManagerDatabase *source) {
  TManagerDatabase *copy = repository->RegisterDatabase();
  copy->AssignProperties(source);
  return copy;
}

void TDependencyThread::Post(int message, int code, qint64 value) {
  PostThreadMessage(FChannel, message, code, value);
}

void TDependencyThread::Send(int message, int code, qint64 value, const QString &text) {
  SendThreadMessage(this, FChannel, message, code, value, text);
}

void TDependencyThread::ReportDependency(const QString &database, const QString &name, int kind,
                                         const QString &parentName, int side) {
  Send(wmDependencyDatabase, 0, 0, database);
  Send(wmDependencyName, 0, kind, name);
  Send(wmDependencyAdd, 0, side, parentName);
}

void TDependencyThread::ProcessObject(TMetaNamedItem *) {
  SendStatus(GetMessageString(QStringLiteral("sLoadingTree"), QStringLiteral("Loading Tree...")));
}

void TDependencyThread::RefreshCollections(TRefreshableMetaCollection *collection) {
  SendStatus(GetMessageStringFmt(QStringLiteral("sRefreshingDB"), QStringLiteral("Refreshing %s"),
                                 {FDatabase->Alias()}));
  collection->RefreshIfNeed();
}

void TDependencyThread::BeforeRefresh(TRefreshableMetaCollection *sender, int count) {
  QString text;
  if (sender) {
    text = GetMessageStringFmt(QStringLiteral("sRefreshingDB"), QStringLiteral("Refreshing %s"),
                               {CollectionKindNames(sender)});
  } else {
    Post(wmDependencyProgress, dpcStart, count);
    text = GetMessageString(QStringLiteral("sDependenceAnalysis"),
                            QStringLiteral("Dependence Analysis..."));
  }
  SendStatus(text);
}

void TDependencyThread::AfterRefresh() {
  Post(wmDependencyProgress, dpcStep, -1);
}

void TDependencyThread::HookRefresh(TRefreshableMetaCollection *collection) {
  collection->OnBeforeRefresh = [this](TRefreshableMetaCollection *sender, int count) {
    BeforeRefresh(sender, count);
  };
  collection->OnAfterRefresh = [this](TRefreshableMetaCollection *, int) { AfterRefresh(); };
  collection->OnRefreshing = [this](QObject *, TMetaNamedItem *, int, bool &stop,
                                    const QVariant &) { stop = Terminated(); };
}

void TDependencyThread::UnhookRefresh(TRefreshableMetaCollection *collection) {
  collection->OnBeforeRefresh = nullptr;
  collection->OnAfterRefresh = nullptr;
  collection->OnRefreshing = nullptr;
}

void TDependencyThread::HookDatabase(bool on) {
  if (!on) {
    FDatabase->OnBeforeRefresh = nullptr;
    FDatabase->OnAfterRefresh = nullptr;
    FDatabase->OnRefreshing = nullptr;
    return;
  }
  FDatabase->OnBeforeRefresh = [this](TRefreshableMetaCollection *sender, int count) {
    BeforeRefresh(sender, count);
  };
  FDatabase->OnAfterRefresh = [this](TRefreshableMetaCollection *, int) { AfterRefresh(); };
  FDatabase->OnRefreshing = [this](QObject *, TMetaNamedItem *, int, bool &stop, const QVariant &) {
    stop = Terminated();
  };
}

void TDependencyThread::Execute() {
  if (!FDatabase)
    return;
  // A stop that comes while the frame is not yet complete ends the run
  // without a word to it.
  while (!FChannel->Ready.load() && !Terminated())
    QThread::msleep(1);
  if (Terminated())
    return;
  Post(wmDependencyProgress, dpcStart, 0);
  auto fail = [this](std::exception_ptr error) {
    if (Terminated())
      Post(wmDependencyProgress, dpcEnd, 0);
    else
      Send(wmDependencyProgress, dpcEnd, 1, ErrorText(error));
  };
  try {
    if (!FDatabase->Active() && !FDatabase->Connect())
      throw Exception(DatabaseNotOpenedText(FDatabase->Alias()));
  } catch (...) {
    fail(std::current_exception());
    return;
  }
  TBaseServer *server = GetServerKind();
  TRefreshableMetaCollection *collection = nullptr;
  try {
    collection = server ? server->GetItemsByQDOType(FObjectType, FDatabase) : nullptr;
  } catch (...) {
    fail(std::current_exception());
    CloseSession();
    return;
  }
  if (!collection) {
    Post(wmDependencyProgress, dpcEnd, 0);
    CloseSession();
    return;
  }
  try {
    HookDatabase(true);
    if (!SkipRefresh()) {
      HookRefresh(collection);
      try {
        RefreshCollections(collection);
      } catch (...) {
        UnhookRefresh(collection);
        throw;
      }
      UnhookRefresh(collection);
    }
    if (!Terminated())
      if (TMetaNamedItem *item = server->GetItemByQDOType(FObjectType, FDatabase, FObjectName,
                                                          QString(), QString(), QString()))
        ProcessObject(item);
    HookDatabase(false);
    Post(wmDependencyProgress, dpcEnd, 0);
  } catch (...) {
    HookDatabase(false);
    fail(std::current_exception());
  }
  // The session of the copy is not kept beyond the run.
  CloseSession();
}
