/*
 * Runs one dependency analysis in a fixed order: wait for the frame, connect, find the collection
 * for the object's type, refresh it unless the subclass skips that, look the object up and hand it
 * to ProcessObject. Callbacks on the database copy and the collection turn refresh events into
 * progress messages and carry a stop request into the refresh. Once the run has started, its ways
 * out report dpcEnd and close the session.
 */
#include "frames/DependencyThread.h"

#include "appcore/BaseServer.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDependencyFm.h"

namespace {

// The plural name of the kind a collection holds ("Tables").
QString CollectionKindNames(TRefreshableMetaCollection *collection) {
  TBaseServer *server = GetServerKind();
  if (!server || !collection)
    return QString();
  int image = -1;
  // The kind is read from the first item. An empty collection has none, so a temporary item is
  // created just for its metaObject and freed with the block.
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
    : TDatabaseCopyThread(owner, owner ? owner->Database() : nullptr) {}

void TDependencyThread::ReportDependency(const QString &database, const QString &name, int kind,
                                         const QString &parentName, int side) {
  // The three messages describe one dependency, and wmDependencyAdd must come last because it adds
  // what the other two have named.
  Send(wmDependencyDatabase, 0, 0, database);
  Send(wmDependencyName, 0, kind, name);
  Send(wmDependencyAdd, 0, side, parentName);
}

void TDependencyThread::ProcessObject(TMetaNamedItem *) {
  SendStatus(GetMessageString(QStringLiteral("sLoadingTree"), QStringLiteral("Loading Tree...")));
}

void TDependencyThread::RefreshCollections(TRefreshableMetaCollection *collection) {
  SendStatus(GetMessageStringFmt(QStringLiteral("sRefreshingDB"), QStringLiteral("Refreshing %s"),
                                 {Database()->Alias()}));
  collection->RefreshIfNeed();
}

void TDependencyThread::BeforeRefresh(TRefreshableMetaCollection *sender, int count) {
  QString text;
  // With a sender, a collection is being loaded and only the status text changes. Without one, the
  // progress starts anew with count: 40 arrives as dpcStart with 40.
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
  // Hands the stop request to the refresh, so a cancelled run need not wait for the whole list.
  collection->OnRefreshing = [this](QObject *, TMetaNamedItem *, int, bool &stop,
                                    const QVariant &) { stop = Terminated(); };
}

// The callbacks capture this thread, so they must be removed before it goes away.
void TDependencyThread::UnhookRefresh(TRefreshableMetaCollection *collection) {
  collection->OnBeforeRefresh = nullptr;
  collection->OnAfterRefresh = nullptr;
  collection->OnRefreshing = nullptr;
}

void TDependencyThread::HookDatabase(bool on) {
  if (!on) {
    Database()->OnBeforeRefresh = nullptr;
    Database()->OnAfterRefresh = nullptr;
    Database()->OnRefreshing = nullptr;
    return;
  }
  Database()->OnBeforeRefresh = [this](TRefreshableMetaCollection *sender, int count) {
    BeforeRefresh(sender, count);
  };
  Database()->OnAfterRefresh = [this](TRefreshableMetaCollection *, int) { AfterRefresh(); };
  Database()->OnRefreshing = [this](QObject *, TMetaNamedItem *, int, bool &stop,
                                    const QVariant &) { stop = Terminated(); };
}

void TDependencyThread::Execute() {
  if (!Database() || !WaitForOwner())
    return;
  Post(wmDependencyProgress, dpcStart, 0);
  // A stopped run ends with 0 and only posts, so it does not wait for the frame. A failure ends
  // with 1 and sends its text.
  auto fail = [this](std::exception_ptr error) {
    if (Terminated())
      Post(wmDependencyProgress, dpcEnd, 0);
    else
      Send(wmDependencyProgress, dpcEnd, 1, ThreadErrorText(error));
  };
  TBaseServer *server = GetServerKind();
  TRefreshableMetaCollection *collection = nullptr;
  try {
    // A refused connect and a failed look-up are errors, not successes.
    ConnectCopy();
    collection = server ? server->GetItemsByQDOType(FObjectType, Database()) : nullptr;
  } catch (...) {
    fail(std::current_exception());
    CloseSession();
    return;
  }
  // A missing server also ends here, without an error text, so server is not null further down.
  if (!collection) {
    Post(wmDependencyProgress, dpcEnd, 0);
    CloseSession();
    return;
  }
  try {
    HookDatabase(true);
    if (!SkipRefresh()) {
      HookRefresh(collection);
      // The inner catch removes the collection's hooks and passes the error on; the outer one then
      // has only the database's left to remove.
      try {
        RefreshCollections(collection);
      } catch (...) {
        UnhookRefresh(collection);
        throw;
      }
      UnhookRefresh(collection);
    }
    // A stop during the refresh skips the look-up, but the end is still posted.
    if (!Terminated()) {
      TMetaNamedItem *item = server->GetItemByQDOType(FObjectType, Database(), FObjectName,
                                                      QString(), QString(), QString());
      // A window names a sub-object by its display name: a trigger's editor
      // is "tr on t".
      if (!item)
        item = server->GetItemByQDOType(FObjectType, Database(), FObjectName);
      if (item)
        ProcessObject(item);
    }
    // Unhooked first, so that no refresh event can report progress after dpcEnd.
    HookDatabase(false);
    Post(wmDependencyProgress, dpcEnd, 0);
  } catch (...) {
    HookDatabase(false);
    fail(std::current_exception());
  }
  // The session of the copy is not kept beyond the run.
  CloseSession();
}
