#pragma once

// The small dialogs that enter one partition: name and comment for HASH,
// LINEAR HASH and KEY partitions; the range of a RANGE partition; the value
// list of a LIST partition.

#include "shell/DialogF.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TOkCancelFrame;
class TMyPartitions;

class TfmAddPart : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAddPart(QWidget *owner = nullptr);

  QLineEdit *edPartitionName() const { return FedPartitionName; }
  QPlainTextEdit *meComment() const { return FmeComment; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  TMyPartitions *Partitions() const { return FPartitions; }
  void SetPartitions(TMyPartitions *partitions) { FPartitions = partitions; }

  virtual QString GetValue() const { return QString(); }
  virtual void SetValue(const QString &) {}
  // An existing partition: its value (the range or the list) stays.
  virtual void PrepareForEdit(bool editMode);
  virtual bool CanAccept() const;
  // OK follows CanAccept.
  void UpdateOk();

  QString GetLocalizationName() const override { return QStringLiteral("fmAddPart"); }

protected:
  // The value row of the derived dialogs, above the comment; first and last
  // are its controls that take the focus.
  void InsertValueRow(QLabel *label, QWidget *field, QWidget *first, QWidget *last);

private:
  QLineEdit *FedPartitionName;
  QPlainTextEdit *FmeComment;
  TOkCancelFrame *FfrmOkCancel;
  class QFormLayout *FForm;
  TMyPartitions *FPartitions = nullptr;
};

class TfmRangeAddPart : public TfmAddPart {
  Q_OBJECT
public:
  explicit TfmRangeAddPart(QWidget *owner = nullptr);
  QLineEdit *edValue() const { return FedValue; }
  QString GetValue() const override;
  void SetValue(const QString &value) override;
  bool CanAccept() const override;
  QString GetLocalizationName() const override { return QStringLiteral("fmRangeAddPart"); }

private:
  QLineEdit *FedValue;
};

class TfmListAddPart : public TfmAddPart {
  Q_OBJECT
public:
  explicit TfmListAddPart(QWidget *owner = nullptr);
  QLineEdit *edValues() const { return FedValues; }
  QPushButton *buValues() const { return FbuValues; }
  QString GetValue() const override;
  void SetValue(const QString &value) override;
  void PrepareForEdit(bool editMode) override;
  bool CanAccept() const override;
  QString GetLocalizationName() const override { return QStringLiteral("fmListAddPart"); }
  // The ellipsis: the value list editor with the box's text; OK puts its
  // comma-separated list into the box.
  void edValuesButtonClick();

private:
  QLineEdit *FedValues;
  QPushButton *FbuValues;
};
