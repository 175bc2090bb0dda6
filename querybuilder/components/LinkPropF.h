#pragma once

// The join properties dialog: the kind of join ("Include all from" each
// table) and the comparison operator of one link. OK writes them into the
// link and the model's join definitions together.

#include "querybuilder/core/QBParser.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TQBComboBox;
class TQBLink;

// The join kind of the two boxes.
TQBJoinKind LinkJoinKind(bool LeftOuter, bool RightOuter);

// Applies the dialog's choice: the link's kind and condition, the matching
// join definition's operator, and the kind of every condition between the
// same two tables. When the model has no definition for the link nothing
// changes and the result is false (Error says why), so that the drawing and
// the SQL never disagree.
bool ApplyLinkProperties(TQBLink *Link, TQBSelectParser *Parser, bool LeftOuter, bool RightOuter,
                         const QString &Condition, QString &Error);

class TfmLinkProp : public QDialog {
  Q_OBJECT
public:
  explicit TfmLinkProp(QWidget *parent = nullptr);

  TQBLink *Link() const { return FLink; }
  void SetLink(TQBLink *V) { FLink = V; }
  TQBSelectParser *Parser() const { return FParser; }
  void SetParser(TQBSelectParser *V) { FParser = V; }
  bool FullOuterJoinSupported() const { return FFullOuterJoinSupported; }
  void SetFullOuterJoinSupported(bool V) { FFullOuterJoinSupported = V; }
  QString CompareOperatorList() const;
  void SetCompareOperatorList(const QString &Value);

  // Fills the controls from the link; raises "Invalid link" without one.
  void FormShow();
  void chLeftOuterClick();
  void chRightOuterClick();
  // Applies and closes with OK; an unknown join is reported and keeps the
  // dialog open.
  void buOKClick();
  int MinWidth() const { return FMinWidth; }

  QLabel *laCaption() const { return FlaCaption; }
  QLabel *laLeftField() const { return FlaLeftField; }
  QLabel *laRightField() const { return FlaRightField; }
  TQBComboBox *cbConditions() const { return FcbConditions; }
  QCheckBox *chLeftOuter() const { return FchLeftOuter; }
  QCheckBox *chRightOuter() const { return FchRightOuter; }
  QPushButton *buOK() const { return FbuOK; }
  QPushButton *buCancel() const { return FbuCancel; }

  // Runs the dialog on a link: true when the link changed.
  static bool Execute(TQBLink *Link, TQBSelectParser *Parser, QWidget *Parent);

protected:
  void showEvent(QShowEvent *event) override;

private:
  TQBLink *FLink = nullptr;
  TQBSelectParser *FParser = nullptr;
  bool FFullOuterJoinSupported = true;
  int FMinWidth = 360;
  QLabel *FlaCaption, *FlaLeftField, *FlaRightField;
  TQBComboBox *FcbConditions;
  QCheckBox *FchLeftOuter, *FchRightOuter;
  QPushButton *FbuOK, *FbuCancel;
};
