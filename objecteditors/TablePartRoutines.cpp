#include "objecteditors/TablePartRoutines.h"

#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/SubitemListFm.h"
#include "platform/ui/TreeList.h"

const IMySqlSupportedFeatures &TablePartFeatures(const TMyDatabase *database) {
  // version 0 of the plain server kind knows none of the features asked here
  static const TMySqlSupportedFeaturesPtr none =
      CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0);
  const TMySqlSupportedFeaturesPtr features =
      database ? database->SupportedFeatures() : TMySqlSupportedFeaturesPtr();
  return features ? *features : *none;
}

QStringList SubitemDropNames(const TfrmSubitemList *frame) {
  QStringList names;
  TTreeList *list = frame->tlItems();
  const int column = frame->NameCol() ? frame->NameCol()->Index() : 0;
  for (TTreeListNode *node : list->SelectedNodes())
    names << node->Texts(column);
  if (names.isEmpty() && list->FocusedNode())
    names << list->FocusedNode()->Texts(column);
  return names;
}

QString SubitemDropCaption(const TfrmSubitemList *frame, const QString &singleText,
                           const QString &pluralText) {
  TTreeList *list = frame->tlItems();
  TTreeListNode *focused = list->FocusedNode();
  const QList<TTreeListNode *> selected = list->SelectedNodes();
  if (focused && (selected.isEmpty() || (selected.size() == 1 && selected.first() == focused)))
    return singleText;
  return pluralText;
}

void NotifyTablePartChanged(const QString &table, const QString &partName, int partType,
                            QWidget *cause, TManagerDatabase *database) {
  const TfmDBDependObj::TExplorerLinks &links = TfmDBDependObj::ExplorerLinks();
  if (links.CascadeRefreshSubObject)
    links.CascadeRefreshSubObject(table, partName, partType, cause, database);
  if (links.RefreshSubObjects)
    links.RefreshSubObjects(table, database);
}
