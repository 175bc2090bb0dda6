#pragma once

#include "options/OptionBindings.h"
#include "shell/DialogTreeF.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

// What the environment and the editor options dialogs share: a category
// dialog whose pages are built in code and bound to a working copy, with
// "&Apply" and "&Reset to Defaults" (current category or all) beside OK
// and Cancel, and a category number on each page.
class TfmOptionsDialog : public TfmDialogTree {
  Q_OBJECT
public:
  explicit TfmOptionsDialog(QWidget *owner = nullptr);

  bool ShowOptionsEx(const TFoundOption &option, const QString &name) override;
  bool EnableFindOption() const override { return true; }

  virtual void buApplyClick() = 0;
  virtual void aResetCurrentExecute() = 0;
  virtual void aResetDefaultExecute() = 0;
  virtual bool GetCanResetCategory() const = 0;
  bool CanResetCategory() const { return GetCanResetCategory(); }
  // The category number of the active page (0 for a page without one).
  virtual int GetActiveCategory() const;

  // A page by its name ("tsSQLEditor"); nullptr when there is none.
  TTabSheet *Page(const QString &name) const;
  TTabSheet *PageOfCategory(int category) const;
  QPushButton *buApply() const { return FbuApply; }
  QPushButton *buDefaults() const { return FbuDefaults; }
  QAction *aResetCurrent() const { return FaResetCurrent; }
  QAction *aResetDefault() const { return FaResetDefault; }
  QMenu *pmDefaults() const { return FpmDefaults; }

protected:
  void FormCreate() override;
  // Builds the pages and binds their controls (the working copy exists).
  virtual void CreatePages() = 0;
  TOptionBindings &Bindings() { return FBindings; }

  // The content layout of a page (its controls go there, top to bottom).
  static QVBoxLayout *PageLayout(TTabSheet *page);
  TTabSheet *NewPage(const char *name, const QString &caption, int tag, int image, int helpContext,
                     int category);
  static QGroupBox *NewGroup(QLayout *into, const char *name, const QString &caption);
  static QCheckBox *NewCheck(QLayout *into, const char *name, const QString &caption);
  QCheckBox *BoundCheck(QLayout *into, const char *name, const QString &caption, QObject *object,
                        const char *property, bool inverted = false);
  QSpinBox *BoundSpin(QLayout *into, const char *name, const QString &caption, int min, int max,
                      QObject *object, const char *property);
  static QRadioButton *NewRadio(QLayout *into, const char *name, const QString &caption);
  static QSpinBox *NewSpin(const char *name, int min, int max);
  // A label and a control side by side; the label is named after the
  // control ("edLimit" gets "laLimit").
  static QLabel *AddRow(QLayout *into, const QString &caption, QWidget *control);
  // The label of a control placed by the caller, named after the control as
  // above, so that the option finder finds the control through it.
  static QLabel *BuddyLabel(const QString &caption, QWidget *control);
  // Controls side by side, left-aligned.
  static void AddControls(QLayout *into, const QList<QWidget *> &controls);
  // Enables a control and the label named after it.
  void EnableControl(const char *name, bool enabled);
  bool IsChecked(const char *name) const;

private:
  TOptionBindings FBindings;
  QPushButton *FbuApply;
  QPushButton *FbuDefaults;
  QMenu *FpmDefaults;
  QAction *FaResetCurrent;
  QAction *FaResetDefault;
};
