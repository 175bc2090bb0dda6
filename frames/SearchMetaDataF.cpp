/*
 * Supplies the MySQL side of the metadata search. The worker runs on a MySQL repository of its
 * own, reads trigger list entries through to the trigger's definition and looks for a stop before
 * each collection; the form's CreateThread ties that worker to the window. The form reaches the
 * class factory through RegisterMetaSearchWindow.
 */
#include "frames/SearchMetaDataF.h"

#include "appcore/MyClassFactory.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"

std::unique_ptr<TMetaRepository> TMySearchMetadataThread::CreateRepository() {
  return std::make_unique<TMyRepository>();
}

QString TMySearchMetadataThread::GetSearchText(TMetaNamedItem *object) {
  if (auto *entry = qobject_cast<TMyTriggerItem *>(object)) {
    TMyTrigger *trigger = entry->GetTrigger();
    // An entry without its trigger object gives an empty text; it does not fall back to the base's
    // text.
    return trigger ? trigger->Definition() : QString();
  }
  return TSearchMetadataThread::GetSearchText(object);
}

void TMySearchMetadataThread::SearchCollection(TRefreshableMetaCollection *collection) {
  if (!Terminated())
    SearchItems(collection);
}

TfmMyMetaSearch::TfmMyMetaSearch(QWidget *owner) : TfmBaseMetaSearch(owner) {
  setObjectName(QStringLiteral("fmMyMetaSearch"));
}

TSearchMetadataThread *TfmMyMetaSearch::CreateThread() {
  return new TMySearchMetadataThread(this);
}

void RegisterMetaSearchWindow() {
  // Without a MySQL class factory nothing is registered.
  if (TMyClassFactory *factory = MyClassFactory())
    factory->MetaSearchForm.Register(
        [](QObject *owner) -> TfmBaseMetaSearch * {
          // Made as a whole before it shows (a maximized MDI child shows at once).
          return CreateForm<TfmMyMetaSearch>(qobject_cast<QWidget *>(owner));
        },
        [](TfmBaseMetaSearch *form) -> QObject * { return form; },
        &TfmMyMetaSearch::staticMetaObject, &TfmBaseMetaSearch::staticMetaObject);
}
