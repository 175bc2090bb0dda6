#pragma once

// The rules of the Print Metadata window without its widgets: the objects
// picked for printing with the parts to print of each, the option boxes'
// states over a selection, what each object type may print, and the
// navigation bar's captions.

#include "reports/BaseFRModule.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// One object picked for printing.
struct TPrintObject {
  QString ObjectName;  // the display name as listed
  int ObjectType = 0;  // the object-type code (also its image)
  QString Description; // the comment, line breaks as blanks
  BaseFRModule::TPrintOptions EnabledPrintOptions = 0;
  BaseFRModule::TPrintOptions PrintOptions = 0;
};

class TPrintMetadataRules {
public:
  // The shown-type codes of the two "All Objects" views.
  static constexpr int AllDatabaseObjects = 0;
  static constexpr int AllServerObjects = 11;

  // What a MySQL object of the type may print, and what a newly picked
  // one prints.
  static BaseFRModule::TPrintOptions MyAllowedPrintOptions(int objectType);
  static BaseFRModule::TPrintOptions MyDefaultPrintOptions(int objectType);
  // Federated servers, log file groups and tablespaces.
  static bool IsServerObjectType(int objectType);

  // In English (or without a language) the text lower-cased except its
  // first character and runs of two or more capitals ("Federated Servers"
  // gives "Federated servers", "UDFs" stays); other languages keep it.
  static QString NavBarCaption(const QString &text, bool english = true);

  // A comment as the lists show it: line breaks become blanks.
  static QString DescriptionText(const QString &comment);

  // --- picked objects, in the order they were picked
  int Count() const { return int(FObjects.size()); }
  TPrintObject *Objects(int index) const { return FObjects.at(size_t(index)).get(); }
  bool IsPicked(const QString &name, int objectType) const;
  TPrintObject *Pick(const QString &name, int objectType, const QString &description);
  void Unpick(TPrintObject *object);
  // The picked objects of the types (all database types for 0, all server
  // types for 11).
  QList<TPrintObject *> PickedOfShownType(int shownType) const;
  // Drops the picked database objects (keeping the server objects) or
  // everything.
  void DropDatabaseObjects();
  void DropAll();
  // The picked objects ordered by name, as the report module gets them.
  QList<TPrintObject *> SortedByName() const;

  // --- option boxes over the selected picked objects
  // count 0: unchecked; all: checked; some: partially checked.
  static Qt::CheckState CheckStateFromCount(int count, int selected);
  static int CountWithOption(const QList<TPrintObject *> &selected, BaseFRModule::TPrintOption o);
  // Enabled states by the distinct types of the selection (in selection
  // order).
  static bool FieldsEnabled(const QList<int> &types);
  static bool IndicesEnabled(const QList<int> &types);
  static bool DescriptionEnabled(const QList<int> &types);
  static QList<int> DistinctTypes(const QList<TPrintObject *> &selected);
  // A click on a box: checked adds the option to each selected object
  // that may print it; unchecked takes it from each.
  static void SetOptionOfSelected(const QList<TPrintObject *> &selected,
                                  BaseFRModule::TPrintOption option, bool checked);

private:
  std::vector<std::unique_ptr<TPrintObject>> FObjects;
};
