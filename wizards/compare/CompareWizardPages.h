#pragma once

// What the extract and copy wizards share: the object kinds they offer with
// the server kind's captions, the page of one selection frame with its box
// for all objects and its kind list, and the names of every object of a
// collection.

#include "platform/rtl/Classes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QRadioButton;
class TfmWizard;
class TTabSheet;
class QComboBox;
class QLayout;
class QObject;
class QWidget;
class TMySelectObjectsFrame;

// An object kind: the item image the selection frames list, and its caption.
struct TObjectKind {
  int Image;
  const char *Caption;
};
constexpr TObjectKind kTables{2, "Tables"}, kViews{28, "Views"}, kProcedures{26, "Procedures"},
    kFunctions{27, "Functions"}, kUDFs{3, "UDFs"}, kEvents{137, "Scheduled Events"},
    kTriggers{60, "Triggers"};
constexpr TObjectKind kServers{343, "Federated servers"}, kLogFileGroups{363, "Log file groups"},
    kTablespaces{65, "Tablespaces"};
// Sequences are extracted with the database's objects but chosen on no
// page, and the server kind has no image or caption of theirs.
constexpr TObjectKind kSequences{-1, "Sequences"};
// The database's kinds in the order of the object pages.
const QList<TObjectKind> &DatabaseObjectKinds();

// The plural caption the server kind gives (the built-in one without it).
QString KindCaption(const TObjectKind &kind);
// The kind of an object the extractor reports (tables for any other).
TObjectKind KindOf(const QObject *object);
// The captions of every kind of object file: the database's kinds, the
// server-level kinds and sequences.
QStringList AllKindCaptions();
// The combo box lists the database's kinds, each with its image as data.
void FillObjectKinds(QComboBox *kinds);

// The controls of one object page.
struct TObjectsPage {
  QCheckBox *All = nullptr;
  QComboBox *Kinds = nullptr;
  QWidget *Panel = nullptr;
  TMySelectObjectsFrame *Frame = nullptr;
};
// Lays the page out: the box for all objects, and below it the kind list
// and the frame, disabled while the box is checked. Changed runs on every
// change of the box or the choice.
TObjectsPage BuildObjectsPage(QWidget *page, const QString &allCaption, const QString &allName,
                              const QString &kindsCaption, const QString &kindsName,
                              const QString &frameName, const std::function<void()> &changed);

// The controls of the data page: rows of all tables, of the tables chosen
// for their structure, or of the tables chosen in the frame (enabled only
// for that choice, which is the default).
struct TDataPage {
  QRadioButton *All = nullptr, *Same = nullptr, *Selected = nullptr;
  TMySelectObjectsFrame *Frame = nullptr;
};
// The verb is "Extract" or "Copy".
TDataPage BuildDataPage(QWidget *page, const QString &verb, const QString &frameName,
                        const std::function<void()> &changed);

// Chains the wizard's own page-change handlers after the framework's.
void HookPageEvents(TfmWizard *wizard, const std::function<void(TTabSheet *, bool &)> &changing,
                    const std::function<void()> &change);
// The progress frame fills the finish page in place of its "Run" hint;
// the widgets below it follow.
void PlaceFinishPage(TfmWizard *wizard, QWidget *progress, const QList<QWidget *> &below = {});

// One option box: its object name, caption, default and whether it goes
// on the data side.
struct TOptionBox {
  const char *Name, *Caption;
  bool Default;
  bool Data;
};
// The boxes made in their order, each on its side's widget and layout.
QList<QCheckBox *> AddOptionBoxes(const QList<TOptionBox> &boxes, QWidget *other,
                                  QLayout *otherLayout, QWidget *data, QLayout *dataLayout);
// The box of that object name, or nullptr.
QCheckBox *BoxByName(const QList<QCheckBox *> &boxes, const QString &name);

// The chosen names of a kind in the frame.
QStringList ChosenObjects(TMySelectObjectsFrame *frame, int image);
// The names of every object of the collection (read again from the server).
template <class TCollectionKind> QStringList AllNames(TCollectionKind *collection) {
  TStringList names;
  collection->GetNames(&names, true);
  QStringList out;
  for (int i = 0; i < names.Count(); ++i)
    out << names.Strings(i);
  return out;
}
