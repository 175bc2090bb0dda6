/*
 * Adapts the print metadata window to MySQL: which parts a type may print, which server object
 * types the host has, how the option boxes look over a selection, and where descriptions come
 * from. Reading descriptions fills a table of comments by name for one object type, and the later
 * lookup for a single item falls back on that table. The allowed parts and the box states are
 * worked out by the widget-free rules class.
 */
#include "reports/MyPrintServObjMetadataF.h"

#include "appcore/BaseServer.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaServer.h"
#include "reports/MyFRModule.h"
#include "shell/VantixBaseF.h"

#include <QCheckBox>
#include <QSignalBlocker>

using namespace BaseFRModule;

TfmMyPrintServObjMetadata::TfmMyPrintServObjMetadata(QWidget *owner)
    : TfmServObjPrintMetadata(owner) {
  setObjectName(QStringLiteral("fmMyPrintServObjMetadata"));
}

TPrintOptions TfmMyPrintServObjMetadata::GetAllowedPrintOptions(int objectType) const {
  return TPrintMetadataRules::MyAllowedPrintOptions(objectType);
}

TPrintOptions TfmMyPrintServObjMetadata::GetDefaultPrintOptions(int objectType) const {
  return TPrintMetadataRules::MyDefaultPrintOptions(objectType);
}

// Without a server or a host the count is 0, so a loop over the types does nothing;
// GetServerObjectType answers -1 in the same case.
int TfmMyPrintServObjMetadata::GetServerObjectTypeCount() const {
  TBaseServer *server = GetServerKind();
  return server && Host() ? server->GetServerObjectTypeCount(Host()) : 0;
}

int TfmMyPrintServObjMetadata::GetServerObjectType(int index) const {
  TBaseServer *server = GetServerKind();
  return server && Host() ? server->GetServerObjectTypes(Host(), index) : -1;
}

void TfmMyPrintServObjMetadata::UpdatePrintOptionChecks() {
  const QList<TPrintObject *> selected = SelectedPrintObjects();
  if (selected.isEmpty())
    return; // the panel is hidden; the boxes keep their states
  const QList<int> types = TPrintMetadataRules::DistinctTypes(selected);
  // The enabled states first: a box that was disabled for the previous
  // selection shows the state of this one as well.
  OptionBox(poFields)->setEnabled(TPrintMetadataRules::FieldsEnabled(types));
  OptionBox(poIndices)->setEnabled(TPrintMetadataRules::IndicesEnabled(types));
  OptionBox(poDescription)->setEnabled(TPrintMetadataRules::DescriptionEnabled(types));
  // The state of a box comes from how many of the selected objects carry its option: with three
  // selected, 0 gives unchecked, 2 partially checked and 3 checked.
  for (TPrintOption option : {poFields, poIndices, poDescription, poDDL}) {
    QCheckBox *box = OptionBox(option);
    // Setting the state from code would otherwise emit the box's signals, and a connected slot
    // could take that for a click of the user.
    const QSignalBlocker blocker(box);
    const Qt::CheckState state = TPrintMetadataRules::CheckStateFromCount(
        TPrintMetadataRules::CountWithOption(selected, option), int(selected.size()));
    // The third state is allowed just while the selection is mixed. Left on, a click on the box
    // would cycle through the partial state too.
    box->setTristate(state == Qt::PartiallyChecked);
    box->setCheckState(state);
  }
}

void TfmMyPrintServObjMetadata::ReadDescriptions(int objectType,
                                                 TRefreshableMetaCollection *collection) {
  // Cleared before anything can return, so that a comment of the previous type is not found for an
  // object of the same name.
  FListedComments.clear();
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !collection)
    return;
  // The names came without comments: one statement reads them for every
  // object of the type. Should it fail, the names are listed all the same.
  try {
    // Tables keep their comments in the objects themselves, so the list stays empty for them and
    // GetObjectDescription reads the object.
    if (objectType == 2) {
      if (auto *tables = qobject_cast<TMyTables *>(collection))
        tables->RefreshBaseProperties();
      return;
    }
    QString sql, nameColumn, commentColumn;
    if (objectType == 26 || objectType == 27) {
      // Both routine kinds share one statement, with the second argument true for functions. The
      // column names depend on whether the information schema is used.
      sql = MyRoutineNamesSql(db->Name(), objectType == 27, db->UseIS(), db->EscapeMode());
      nameColumn = db->UseIS() ? QStringLiteral("ROUTINE_NAME") : QStringLiteral("Name");
      commentColumn = db->UseIS() ? QStringLiteral("ROUTINE_COMMENT") : QStringLiteral("Comment");
    } else if (objectType == 137 && db->SupportedFeatures()->IsEventSupported()) {
      // SHOW EVENTS has no comments; a server with events has the schema table
      sql = MyEventsSql(db->Name(), true, db->EscapeMode());
      nameColumn = QStringLiteral("EVENT_NAME");
      commentColumn = QStringLiteral("EVENT_COMMENT");
    } else {
      return;
    }
    const TMyRows rows = db->ReadRows(sql);
    // Columns are found by name, not by position. If either is missing the list stays empty and
    // the objects simply show no listed comment.
    const int name = rows.ColumnIndex(nameColumn), comment = rows.ColumnIndex(commentColumn);
    if (name < 0 || comment < 0)
      return;
    for (const QStringList &row : rows.Rows)
      FListedComments.insert(row.value(name), row.value(comment));
  } catch (const Exception &) {
    // A failure part way leaves no half-filled list behind.
    FListedComments.clear();
  }
}

// An item that is not a TMetaObject gives an empty text. A refreshed object with an empty comment
// also gives empty, without asking the list; a name the list lacks does the same.
QString TfmMyPrintServObjMetadata::GetObjectDescription(TMetaNamedItem *item) const {
  auto *object = qobject_cast<TMetaObject *>(item);
  if (!object)
    return QString();
  // An object read from the server knows its comment; else the list's.
  if (object->Refreshed() || !object->GetComment().isEmpty())
    return object->GetComment();
  return FListedComments.value(object->Name());
}

void TfmMyPrintServObjMetadata::RunReport(bool print) {
  // The module lives on the stack and is destroyed when this call ends, so RunReportWith must not
  // leave anything using it.
  TdmMyFastRep module;
  RunReportWith(&module, print);
}

void ShowMyPrintMetadata(TManagerDatabase *database, THost *host) {
  ShowServObjPrintMetadata([] { return CreateForm<TfmMyPrintServObjMetadata>(); }, database,
                           host);
}
