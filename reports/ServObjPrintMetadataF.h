#pragma once

// The Print Metadata window: database and server objects of one server are
// picked into "Objects for Printing", each with the parts to print, and
// printed or previewed as one general report by the metadata report
// module.

#include "frames/BaseHostDependF.h"
#include "reports/PrintMetadataRules.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBarCombo;
class TMetaNamedItem;
class TRefreshableMetaCollection;
class TNavBarGroup;
class TNavBarItem;
class TBarSubItem;
class TdmBaseFastRep;
class TdmServObjFastRep;

class TfmServObjPrintMetadata : public TfmBaseHostDepend {
  Q_OBJECT
public:
  explicit TfmServObjPrintMetadata(QWidget *owner = nullptr);
  ~TfmServObjPrintMetadata() override;

  TPrintMetadataRules &Rules() { return FRules; }
  int ShownObjectType() const { return FShownObjectType; }
  int ObjectType() const override { return 18; }
  bool ShowReportInProgress() const { return FShowReportInProgress; }

  QTreeWidget *tlAllObjects() const { return FtlAllObjects; }
  QTreeWidget *tlPrintObjects() const { return FtlPrintObjects; }
  QLabel *lbAvailable() const { return FlbAvailable; }
  QLabel *lbForPrinting() const { return FlbForPrinting; }
  QWidget *pnPrintOptions() const { return FpnPrintOptions; }
  // The boxes by option: fields, indices, description, DDL.
  QCheckBox *OptionBox(BaseFRModule::TPrintOption option) const;
  TAdvancedImageComboBox *cbDatabases() const { return FcbDatabases; }
  QAction *aPrint() const { return FaPrint; }
  QAction *aPreview() const { return FaPreview; }
  QAction *aCancel() const { return FaCancel; }
  QAction *aShowAllDatabase() const { return FaShowAllDatabase; }
  QAction *aShowAllServer() const { return FaShowAllServer; }
  // The generated "Show" action of an object type (nullptr when none).
  QAction *ObjectTypeAction(int objectType) const;

  // Lists the objects of a type (0 all database objects, 11 all server
  // objects); nothing when that type is shown already unless forced.
  void ShowObjects(int objectType, bool force);
  void AddToPrint(bool all);
  void RemoveFromPrint(bool all);
  // Sets or clears an option on the selected picked objects (a box click).
  void SetPrintOptionOfSelected(BaseFRModule::TPrintOption option, bool checked);

  void SetManagerDatabase(TManagerDatabase *database) override;
  void SetHost(THost *host) override;
  void FormatCaption() override;
  void HostConnectionChanged(THost *host) override;
  void DBListChanged() override;
  // Refused while a report is being built.
  bool CloseQuery() override;

  // The module hands: the picked objects go to it sorted by name.
  virtual bool PreviewReport(TdmServObjFastRep *module);
  virtual bool PrintReport(TdmServObjFastRep *module);
  // Where Print sends the pages: a PDF file without a dialog (tests), or
  // the printer dialog when empty.
  QString PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(const QString &file) { FPrintToFile = file; }
  TdmBaseFastRep *RepForm() const { return FRepForm; }

protected:
  void FormCreate() override;
  void ChangeHostFromCombo() override;
  void ObjectActionsUpdate() override;

  virtual QString GetObjectDescription(TMetaNamedItem *item) const;
  // Before the objects of a database type are listed: the server kind may
  // read what their descriptions need where the names alone lack it.
  virtual void ReadDescriptions(int, TRefreshableMetaCollection *) {}
  virtual bool IsObjectShown(TMetaNamedItem *, int) const { return true; }
  virtual void UpdatePrintOptionChecks() = 0;
  virtual BaseFRModule::TPrintOptions GetAllowedPrintOptions(int objectType) const = 0;
  virtual BaseFRModule::TPrintOptions GetDefaultPrintOptions(int objectType) const = 0;
  virtual bool IsObjectTypeShown(int) const { return true; }
  virtual int GetServerObjectTypeCount() const = 0;
  virtual int GetServerObjectType(int index) const = 0;
  virtual bool SortObjects(int) const { return false; }
  // Runs one report (preview or print) with a fresh module.
  virtual void RunReport(bool print) = 0;

  QList<TPrintObject *> SelectedPrintObjects() const;
  void RunReportWith(TdmServObjFastRep *module, bool print);

private:
  bool RunGeneralReport(TdmServObjFastRep *module, bool print);
  void CreateObjectTypeActions();
  void UpdateDatabaseTypeActions();
  void UpdateServerTypeActions();
  void UpdateListTitles(int objectType);
  void FillAvailableObjects(int objectType);
  void FillPrintObjects();
  void FillDatabaseCombos();
  void SelectDatabaseInCombos();
  void DatabaseComboChanged(int index);
  void ClearLists();
  bool EnsureHostConnected();
  void PrintSelectionChanged();
  void OptionBoxClicked(QCheckBox *box);
  QTreeWidgetItem *AddNode(QTreeWidget *list, const QString &name, const QString &description,
                           int objectType, TPrintObject *object);

  TPrintMetadataRules FRules;
  int FShownObjectType = -1;
  bool FShowReportInProgress = false;
  bool FFillingCombos = false;
  TdmBaseFastRep *FRepForm = nullptr;
  QString FPrintToFile;

  QTreeWidget *FtlAllObjects, *FtlPrintObjects;
  QLabel *FlbAvailable, *FlbForPrinting;
  QWidget *FpnPrintOptions;
  QCheckBox *FchFields, *FchIndices, *FchDescription, *FchDDL;
  QPushButton *FbtAdd, *FbtAddAll, *FbtRemove, *FbtRemoveAll;
  TAdvancedImageComboBox *FcbDatabases;
  TBarCombo *FbcbDatabases;
  TBarSubItem *FsiDatabaseObjects, *FsiServerObjects;
  QAction *FaPrint, *FaPreview, *FaCancel, *FaShowAllDatabase, *FaShowAllServer;
  TNavBarGroup *FngDatabaseTypes, *FngServerTypes;
  QList<QAction *> FDatabaseTypeActions, FServerTypeActions;
  QList<QPair<TNavBarItem *, QAction *>> FNavItems;
};

// Opens (or brings forward) the window of the class for the database or
// host; with neither, the current database and host.
// windowClass makes a window of the server kind's class.
void ShowServObjPrintMetadata(const std::function<TfmServObjPrintMetadata *()> &windowClass,
                              TManagerDatabase *database, THost *host);
