#pragma once

#include "foundation/localization/QFormLocalizer.h"
#include "shell/ConstructionScope.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QAction;
class QKeyEvent;
class TActionList;

// What a window is busy with; kept as bits of one byte.
enum TFormProcessType {
  mfpLoadingSettings = 0, // loading its stored settings
  mfpStyleRefreshing = 1, // being re-created for a style change, or still being constructed
  mfpCauseCascadeRefresh = 2,
  mfpClosure = 3 // closing
};

// The localizer of a window. Windows are localized under their own
// section name by their language-change handler, so the localizer's own
// localization under the component name is refused; only without a
// language source does it run (and put the built-in texts back).
class TWindowLocalizer : public TQFormLocalizer {
  Q_OBJECT
public:
  using TQFormLocalizer::TQFormLocalizer;
  void Localize() override;
};

// The root of every window: localization under a section named after the
// class (without its first letter: TfmDialog reads "fmDialog"), Ctrl+W
// closing, the form-process flags, the help topic and the caption hook.
//
// Windows are built in two steps: the constructors build the content (as
// reading a form resource did), then AfterConstruction binds the localizer
// and runs the creation handlers, where virtual calls reach the most derived
// class. CreateForm<T>() does both; a window shown without it runs the
// second step when it is first shown.
class TVantixBaseForm : public QDialog {
  Q_OBJECT
public:
  explicit TVantixBaseForm(QWidget *owner = nullptr);
  ~TVantixBaseForm() override;

  void AfterConstruction();
  bool Constructed() const { return FConstructed; }
  // Runs the destruction handlers, then frees the window. Windows closed
  // with the free action go the same way.
  void Free();

  TQFormLocalizer *Localizer() const { return FLocalizer; }
  TActionList *BaseActions() const { return FBaseActions; }
  QAction *aLocalize() const { return FaLocalize; }
  QAction *aReloadLocalization() const { return FaReloadLocalization; }

  // Values above 7 are ignored (and never set).
  void AddFormProcess(int kind);
  void RemoveFormProcess(int kind);
  bool IsFormProcess(int kind) const;
  bool Localizing() const { return FLocalizing; }

  // Localizes the window under its section with Localizing set.
  void ApplyLocalization();
  void LowerMinConstraints(int width, int height);
  int HelpContext() const { return FHelpContext; }
  void AssignHelpContext(int context) { FHelpContext = context; }

  // The language-file section of the window.
  virtual QString GetLocalizationName() const;
  virtual bool CanCloseByShortCut() const { return true; }
  virtual void ReloadLocalization() {}
  // Assigns the window's help topic (0 here).
  virtual void SetHelpContext();
  virtual void FormatCaption() {}

  // Closes the window once the current handler has returned.
  void PostClose();
  // Closes the window now (its sub-window when it is an MDI child).
  void CloseForm();

  // Runs the action update handlers; a timer does it while windows show.
  void UpdateActions();
  // The key preview: the window sees a key before the focused control.
  bool PreviewKeyPress(QKeyEvent *event);
  // A key of this window that windows or frames inside it hold too: Qt
  // leaves a key held by two live commands to neither, so the action's
  // shortcut is live only on the widget it is on (narrow) and the key
  // preview runs it where the focus is in this window and no command of a
  // window or frame inside took the key (the innermost holder wins).
  void KeyByPreview(QAction *action, bool narrow = true);
  // The enabled, shown action of KeyByPreview holding the key.
  QAction *PreviewKeyAction(const QKeyEvent *event) const;

  // The innermost window of the framework a widget belongs to.
  static TVantixBaseForm *FormOf(QWidget *widget);

protected:
  virtual void DoAfterConstruction();
  virtual void FormCreate();
  virtual void FormShow() {}
  virtual void FormDestroy() {}
  // True when the key was handled (it then goes no further).
  virtual bool FormKeyDown(QKeyEvent *event);
  virtual void LocalizerLanguageChanging(int index, bool &allow);
  virtual void LocalizerLanguageChanged();
  virtual void BaseActionsUpdate() {}
  virtual void DoUpdateActions();
  void aReloadLocalizationExecute();

  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

  bool FLocalizing = false;
  bool FLangAllowChange = false;

private:
  void RunDestroyHandlers();

  TWindowLocalizer *FLocalizer;
  TActionList *FBaseActions;
  QAction *FaLocalize;
  QAction *FaReloadLocalization;
  QList<QPointer<QAction>> FKeyByPreview;
  quint8 FFormProcess = 0;
  int FHelpContext = 0;
  bool FConstructed = false;
  bool FFromCreateForm = false;
  bool FDestroyHandled = false;
};

template <class T, class... Args> T *CreateForm(Args &&...args) {
  T *form;
  {
    TConstructionScope<TVantixBaseForm> constructing;
    form = new T(std::forward<Args>(args)...);
  }
  form->AfterConstruction();
  return form;
}

// The property names and dependencies the localizers of windows translate.
QStringList WindowLocalizerPropNames();
QStringList LocalizerDependencies();
