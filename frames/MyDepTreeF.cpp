#include "frames/MyDepTreeF.h"

#include "appcore/MyClassFactory.h"
#include "frames/DepTreeView.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/ReadableColour.h"

#include <QPainter>

int MyDepKindImage(TMyDepObjType kind) {
  switch (kind) {
  case mdotTable:
    return 2;
  case mdotTrigger:
    return 60;
  case mdotField:
    return 4;
  case mdotProcedure:
    return 26;
  case mdotUDF:
    return 3;
  case mdotFunction:
    return 27;
  case mdotView:
    return 28;
  case mdotForeignKey:
    return 7;
  case mdotEvent:
    return 137;
  case mdotPartition:
    return 223;
  case mdotFederatedServer:
    return 343;
  case mdotIndex:
    return 5;
  default:
    return -1;
  }
}

namespace {

const QString OtherDatabaseMark = QStringLiteral(" (Database: ");

// The title of an entry of the model's list ("name", "table.part",
// "db..name"). A dot is part of a whole object's name; a part of a table (a
// trigger, a foreign key) reads "name on table", as the explorer names it,
// so that the explorer's object finds its box. Names may hold dots
// themselves: the table is the longest-known one the entry starts with.
QString EntryTitle(const QString &entry, TMyDepObjType kind, const QStringList &tables) {
  QString database, name = entry;
  if (const int cut = int(entry.indexOf(QLatin1String(".."))); cut >= 0) {
    database = entry.left(cut);
    name = entry.mid(cut + 2);
  }
  const bool part = kind == mdotTrigger || kind == mdotForeignKey || kind == mdotField ||
                    kind == mdotIndex || kind == mdotPartition;
  if (part) {
    int dot = int(name.indexOf(QLatin1Char('.')));
    for (int at = dot; at >= 0; at = int(name.indexOf(QLatin1Char('.'), at + 1)))
      if (tables.contains(name.left(at)))
        dot = at;
    if (dot >= 0)
      name = name.mid(dot + 1) + QStringLiteral(" on ") + name.left(dot);
  }
  return database.isEmpty() ? name : name + OtherDatabaseMark + database + QLatin1Char(')');
}

} // namespace

std::unique_ptr<TMetaRepository> TMyDepTreeThread::CreateRepository() {
  return std::make_unique<TMyRepository>();
}

void TMyDepTreeThread::Analyse(QList<TDepTreeEntry> &objects, QList<TDepTreeEntry> &dependsOn,
                               bool showSubObjects) {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  if (!db)
    return;
  TStringList from, to;
  db->GetAllDependencies(&from, &to, showSubObjects);
  QStringList tables;
  for (int i = 0; i < db->Tables()->Count(); ++i)
    tables << db->Tables()->GetItems(i)->Name();
  for (int i = 0; i < from.Count() && i < to.Count() && !Terminated(); ++i) {
    const bool otherDatabase =
        to[i].contains(QLatin1String("..")) || from[i].contains(QLatin1String(".."));
    if (otherDatabase && !ShowDepsFromOtherDB())
      continue;
    const TMyDepObjType fromKind = MyDepKindOfTag(from.Objects(i));
    const TMyDepObjType toKind = MyDepKindOfTag(to.Objects(i));
    objects.append({EntryTitle(from[i], fromKind, tables), MyDepKindImage(fromKind)});
    dependsOn.append({EntryTitle(to[i], toKind, tables), MyDepKindImage(toKind)});
  }
}

TfmMyDepTree::TfmMyDepTree(QWidget *owner) : TfmBaseDepTree(owner) {
  setObjectName(QStringLiteral("fmMyDepTree"));
  aShowSubObj()->setVisible(false);
  // The database of an object of another database in blue after its name.
  dtvDep()->OnDrawText = [](TDepItem *item, const QRect &rect, QPainter *painter, bool &drawText) {
    const int mark = int(item->Title().indexOf(OtherDatabaseMark));
    if (mark < 0)
      return;
    const QString name = item->Title().left(mark);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop, name);
    const QPen pen = painter->pen();
    painter->setPen(ReadableColour(QColor(0, 0, 255), painter->brush().color()));
    painter->drawText(rect.adjusted(painter->fontMetrics().horizontalAdvance(name) + 1, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignTop, item->Title().mid(mark));
    painter->setPen(pen);
    drawText = false;
  };
}

TDepTreeThread *TfmMyDepTree::CreateThread() {
  return new TMyDepTreeThread(this);
}

void RegisterDepTreeWindow() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->DepTreeForm.Register(
        [](QObject *owner) -> TfmBaseDepTree * {
          // Made as a whole before it shows (a maximized MDI child shows at once).
          return CreateForm<TfmMyDepTree>(qobject_cast<QWidget *>(owner));
        },
        [](TfmBaseDepTree *form) -> QObject * { return form; }, &TfmMyDepTree::staticMetaObject,
        &TfmBaseDepTree::staticMetaObject);
}
