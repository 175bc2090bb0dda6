#pragma once

#include "editorcore/SearchTypes.h"
#include "shell/DialogF.h"

#include <QComboBox>
#include <QGroupBox>

class QAction;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

// An edit box that remembers the last texts entered (the newest first, at
// most 8 while it exists); the letter case of the entries counts only when
// told so.
class TMRUComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TMRUComboBox(QWidget *Parent = nullptr);
  static constexpr int MaxEntries = 8;
  // The text becomes the first entry (an equal older one goes).
  void AddMRU(const QString &Text);
  QStringList Entries() const;
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

protected:
  void focusOutEvent(QFocusEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void ApplyCompleterCase(bool Sensitive);
  void MatchEndByCase();
  bool FCaseSensitive = false;
};

// A titled group of radio buttons with one chosen item.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  TRadioGroup(const QString &Title, const QStringList &Items, QWidget *Parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int Index);
  QRadioButton *Item(int Index) const { return FItems.value(Index); }

Q_SIGNALS:
  void Changed();

private:
  QList<QRadioButton *> FItems;
};

// The modal find window of the SQL editor. It holds no search logic: the
// process-wide find record goes into the controls when the window is
// created and comes back from them on OK ("OK", result 1) and Show All
// (result 12).
class TfmBaseFindText : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmBaseFindText(QWidget *Owner = nullptr);

  QString TextToFind() const;
  TSearchInfo &Info() const { return *FInfo; }

  TMRUComboBox *cbFind() const { return FcbFind; }
  QCheckBox *chDropMarkers() const { return FchDropMarkers; }
  QCheckBox *chCase() const { return FchCase; }
  QCheckBox *chWhole() const { return FchWhole; }
  QCheckBox *chReg() const { return FchReg; }
  TRadioGroup *rgDirection() const { return FrgDirection; }
  TRadioGroup *rgOrigin() const { return FrgOrigin; }
  TRadioGroup *rgScope() const { return FrgScope; }
  QPushButton *buNext() const { return FbuNext; }
  QPushButton *buAll() const { return FbuAll; }
  QPushButton *buCancel() const { return FbuCancel; }
  QPushButton *buHelp() const { return FbuHelp; }
  QAction *aOK() const { return FaOK; }
  QAction *aReplaceAll() const { return FaReplaceAll; }

  virtual void LoadFromInfo();
  virtual void StoreToInfo();
  // Run at the end of creation.
  virtual void AfterCreate() {}

protected:
  // The find window (find record) or the replace window (replace record),
  // which lays out the page itself.
  TfmBaseFindText(QWidget *Owner, TSearchInfo *Info, bool ReplaceWindow);
  QGridLayout *PageLayout() const { return FPageLayout; }
  // The row of the options and the direction on the page (none in the
  // replace window, which lays out its page itself).
  QHBoxLayout *OptionsRow() const { return FOptionsRow; }
  QLabel *laFind() const { return FlaFind; }
  void FormCreate() override;
  void FormShow() override;
  virtual void UpdateActions();
  // The dependent states: case, regular expressions, scope.
  virtual void ApplyOptionStates();
  void Accept(int Result);

  TSearchInfo *FInfo;
  QWidget *FPage;
  QTabWidget *FPages;
  QGridLayout *FPageLayout;
  QHBoxLayout *FOptionsRow = nullptr;
  QLabel *FlaFind;
  TMRUComboBox *FcbFind;
  QCheckBox *FchDropMarkers;
  QGroupBox *FgbOptions;
  QCheckBox *FchCase;
  QCheckBox *FchWhole;
  QCheckBox *FchReg;
  TRadioGroup *FrgDirection;
  TRadioGroup *FrgOrigin;
  TRadioGroup *FrgScope;
  QPushButton *FbuNext;
  QPushButton *FbuAll;
  QPushButton *FbuCancel;
  QPushButton *FbuHelp;
  QAction *FaOK;
  QAction *FaReplaceAll;
};
