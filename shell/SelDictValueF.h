#pragma once

#include "shell/DialogF.h"

class TOkCancelFrame;
class TTreeList;
class TTreeListColumn;

// One value offered by the value picker: its text and its number.
struct TDictionaryEntry {
  QString Text;
  qint64 Id = 0;
};

// The modal value picker: a list of values with an optional ID column.
class TfmSelDictValue : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmSelDictValue(QWidget *owner = nullptr);

  TTreeList *tlValues() const { return FtlValues; }
  TTreeListColumn *NameColumn() const { return FtlValuesName; }
  TTreeListColumn *IdColumn() const { return FtlValuesID; }
  TOkCancelFrame *Buttons() const { return FfrmBtns; }
  QString GetSettingsSection(int index) const override;

private:
  TTreeList *FtlValues;
  TTreeListColumn *FtlValuesName;
  TTreeListColumn *FtlValuesID;
  TOkCancelFrame *FfrmBtns;
};

// Shows the picker over the non-blank values. allBlank is set (and value
// and id left empty) without a dialog when every value is blank. On OK the
// focused row's text is the value and its number the id; true then.
// Without the ID column the numbers can serve as image indexes.
bool SelectDictionaryValue(const QList<TDictionaryEntry> &values, const QString &caption,
                           const QString &nameCaption, qint64 &id, bool &allBlank, int imageIndex,
                           bool showId, const QString &idCaption, bool objectsAsImages,
                           QString &value);
