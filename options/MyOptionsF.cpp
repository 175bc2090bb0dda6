/*
 * Extends the base options dialog with extra controls on the base pages and two added pages, and
 * pushes the timeouts to the databases after applying. CreatePages builds the controls and
 * registers bindings that move values between them and the temporary settings; loading fills the
 * controls and then recomputes which are enabled. ApplyOptions lets the base do its part before it
 * reads the application settings. Controls are mostly reached again by object name, so those names
 * must stay the same in the creating and the looking-up code. The free functions at the end create
 * the dialog and run it.
 */
#include "options/MyOptionsF.h"

#include "appcore/MyClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/MyAppSettings.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "options/TimeoutsFm.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace {

// A control added to a box the base page built: Tab reaches it right after
// the control above it in the box, not after the whole dialog.
void FollowInBox(QWidget *control) {
  // The control must already be in its parent's layout. The search starts one place above it and
  // goes up, skipping spacers, nested layouts and widgets that Tab does not stop at: a control at
  // index 3 tries 2, 1 and 0. Without a parent or layout, or when indexOf gives -1, the start is
  // negative and nothing changes.
  QLayout *layout = control->parentWidget() ? control->parentWidget()->layout() : nullptr;
  for (int i = layout ? layout->indexOf(control) - 1 : -1; i >= 0; --i)
    if (QWidget *above = layout->itemAt(i)->widget();
        above && (above->focusPolicy() & Qt::TabFocus)) {
      QWidget::setTabOrder(above, control);
      return;
    }
}

// Searches all descendants, not just direct children. The result is null when no object has both
// this name and this type, so callers test it before use.
template <class T> T *Find(const QObject *root, const char *name) {
  return root->findChild<T *>(QString::fromLatin1(name));
}

// Counts from the last engine's value, which holds while the enum runs from 0 without gaps and
// myttSphinxSE ends it. An engine added after that one would not reach the combo box until this
// line names it.
constexpr int StorageEngineCount = int(TMyTableType::myttSphinxSE) + 1;

} // namespace

TfmMyOptions::TfmMyOptions(QWidget *owner) : TfmBaseOptions(owner) {
  setObjectName(QStringLiteral("fmMyOptions"));
  setWindowTitle(QStringLiteral("Environment Options"));
}

TBaseAppSettings *TfmMyOptions::CreateTmpSettings() {
  return new TMyAppSettings;
}

TMyAppSettings *TfmMyOptions::MyTmpSettings() const {
  // The cast is unchecked and relies on CreateTmpSettings returning a TMyAppSettings; a class that
  // overrides it must return that type or one derived from it.
  return static_cast<TMyAppSettings *>(TmpSettings());
}

void TfmMyOptions::CreatePages() {
  // The base goes first because the lookups below need its pages and group boxes to exist.
  TfmBaseOptions::CreatePages();
  TMyAppSettings *s = MyTmpSettings();
  // Custom takes two callbacks: the first brings the settings into the controls, the second writes
  // the controls back. The callbacks keep raw pointers into the temporary settings, so that object
  // has to stay alive as long as they can run.
  TOptionBindings &bind = Bindings();

  // Confirmations.
  QVBoxLayout *layout = PageLayout(Page(QStringLiteral("tsConfirmations")));
  QObject *conf = s->Confirmations();
  BoundCheck(layout, "cbConfirmReorderFields", QStringLiteral("Confirm reorder fields"), conf,
             "ReorderFields");
  BoundCheck(layout, "chConfirmFlush", QStringLiteral("Confirm flush operation"), conf,
             "FlushOperation");
  BoundCheck(layout, "cbConfirmChangeMetaData",
             QStringLiteral("Confirm metadata changing (Changing Metadata window)"), conf,
             "ShowCompileWindow");
  BoundCheck(layout, "cbNotityProblemClientEncoding",
             QStringLiteral("Notify about possible problems with incorrect client character set "
                            "on connection"),
             conf, "AskProperClientCharset");

  // Tools.
  BoundCheck(PageLayout(Page(QStringLiteral("tsTools"))), "cbShowFromAnotherDB",
             QStringLiteral("Show object dependencies from other databases"), s->Tools(),
             "ShowDepsFromOtherDB")
      ->hide(); // shown by FormCreate

  // The SQL assistant also shows triggers (after the foreign keys).
  if (auto *details = Find<QGroupBox>(this, "rgTablesDetails")) {
    auto *triggers = new QRadioButton(QStringLiteral("Triggers"));
    // Both the object name and the Tag property carry the value of tdTriggers, so the button can
    // be traced back to its choice by either.
    triggers->setObjectName(QStringLiteral("rgTablesDetailsTag%1").arg(int(tdTriggers)));
    triggers->setProperty("Tag", int(tdTriggers));
    // Index 3 counts from 0, so the button lands behind the first three items of the box. It has
    // to be in the layout before FollowInBox can find what stands above it.
    qobject_cast<QVBoxLayout *>(details->layout())->insertWidget(3, triggers);
    FollowInBox(triggers);
  }

  // Table editor.
  TMyTableEditorOptions *table = s->Tools()->MyTableEditor();
  layout = PageLayout(Page(QStringLiteral("tsTable")));
  QGroupBox *group = NewGroup(layout, "gbStorageEngine",
                              QStringLiteral(" Default storage engine for new tables "));
  QRadioButton *rbServer = NewRadio(group->layout(), "rbEngineFromServer",
                                    QStringLiteral("Use default engine defined on the server"));
  QRadioButton *rbUser = NewRadio(group->layout(), "cbUserEngine",
                                  QStringLiteral("Use the following engine for all databases"));
  auto *cbEngine = new QComboBox;
  cbEngine->setObjectName(QStringLiteral("cbUserStorageEngine"));
  for (int i = 0; i < StorageEngineCount; ++i)
    cbEngine->addItem(TMyStorageEngine::GetTableTypeAsString(TMyTableType(i)));
  // The open list has room for all engines, so it needs no scrolling.
  cbEngine->setMaxVisibleItems(StorageEngineCount);
  AddRow(group->layout(), QStringLiteral("Default storage engine"), cbEngine);
  bind.Custom(
      [=] {
        (table->ServerDefStorageEngine() ? rbServer : rbUser)->setChecked(true);
        // An engine name missing from the list gives index -1, which leaves the combo box without
        // a selection. The save callback then skips the engine and the stored one is kept.
        cbEngine->setCurrentIndex(cbEngine->findText(
            TMyStorageEngine::GetTableTypeAsString(table->DefaultStorageEngine())));
      },
      [=] {
        table->SetServerDefStorageEngine(rbServer->isChecked());
        // The name is looked up, so the stored engine is the one shown.
        if (cbEngine->currentIndex() >= 0)
          table->SetDefaultStorageEngine(
              TMyStorageEngine::GetTableTypeByString(cbEngine->currentText()));
      });
  // The signal toggled also fires when code changes the button, so this covers loading as well as
  // clicks. Watching one of the two buttons is enough, since choosing the other one unchecks it.
  connect(rbUser, &QRadioButton::toggled, this, [this] { UpdateMyEnabledStates(); });
  BoundCheck(layout, "cbShowTableStatus", QStringLiteral("Show table status panel"), table,
             "ShowTableStatus");
  BoundCheck(layout, "cbAllowEditTablesWithNoKeys",
             QStringLiteral("Allow editing tables with no keys"), table,
             "AllowEditTablesWithNoKey");

  // SQL monitor: two operations of this server, after the base's six.
  TSQLMonitorOptions *monitor = s->Tools()->SQLMonitor();
  if (auto *operations = Find<QGroupBox>(this, "gbOperations")) {
    for (const auto &[name, caption, operation] :
         {std::tuple{"chSQLMonShow", QStringLiteral("Show objects"), sqlmShow},
          std::tuple{"chSQLMonPingServer", QStringLiteral("Ping server"), sqlmPingServer}}) {
      QCheckBox *box = NewCheck(operations->layout(), name, caption);
      FollowInBox(box);
      // Each operation is one bit of the mask, and the box is checked when its bit is set. The
      // capture op = operation gives the callback its own copy, because the loop's names are gone
      // by the time it runs.
      bind.Custom([=, op = operation] { box->setChecked(monitor->SQLMonitorOperations() & op); },
                  [=, op = operation] {
                    if (box->isChecked())
                      monitor->SetSQLMonitorOperations(monitor->SQLMonitorOperations() | op);
                  });
    }
  }

  // Grid data options.
  TMyGridOptions *grid = s->Grid();
  if (auto *advanced = Find<QGroupBox>(this, "gbDataAdvanced")) {
    QCheckBox *cbUse = BoundCheck(advanced->layout(), "cbUseTransactions",
                                  QStringLiteral("Use transactions *"), grid, "UseTransactions");
    FollowInBox(cbUse);
    // What the star means: a registration keeps the choice of its own
    // Data Options.
    auto *note = new QLabel(QStringLiteral("* For new database registrations; an existing "
                                           "registration follows its own Data Options."));
    note->setObjectName(QStringLiteral("lbUseTransactionsNote"));
    note->setWordWrap(true);
    advanced->layout()->addWidget(note);
    bind.Custom(
        [=, this] {
          // Remembers the loaded choice before the box is cleared for a shared connection, so that
          // SharedConnectionClick can bring it back. It reads the box and not the setting, so the
          // box's own binding, registered above, has to load first.
          FUseTransactionsState = cbUse->isChecked();
          if (grid->SharedConnection()) {
            cbUse->setEnabled(false);
            cbUse->setChecked(false);
          } else {
            cbUse->setEnabled(true);
          }
        },
        nullptr);
  }
  // The signal clicked is not emitted by setChecked, so filling the controls does not run the
  // handler and overwrite the remembered choice.
  if (auto *chShared = Find<QCheckBox>(this, "chSharedConnection"))
    // After the base's handler, connected before.
    connect(chShared, &QCheckBox::clicked, this, [this](bool on) { SharedConnectionClick(on); });

  // Server properties.
  TMyServerProperties *server = s->Tools()->ServerProperties();
  TTabSheet *page = NewPage("tsServerProperties", QStringLiteral("Server Properties"), 4760, 539,
                            1111420, ocServerProperties);
  layout = PageLayout(page);
  // Captures by reference, which is fine because it is called only within this method; layout must
  // already point at the Server Properties page. Three decimals let the box show single
  // thousandths of a second.
  auto seconds = [&](const char *name, const QString &caption, const char *property) {
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(3);
    box->setRange(0, 1000);
    box->setSingleStep(0.5);
    AddRow(layout, caption, box);
    bind.SpinThousandths(box, server, property);
  };
  seconds("seProcRefreshTime", QStringLiteral("Process list refresh interval (sec.)"),
          "ProcRefreshTime");
  seconds("seLogsRefreshTime", QStringLiteral("Logs refresh interval (sec.)"), "LogsRefreshTime");
  BoundCheck(layout, "cbLogDescOrder", QStringLiteral("List log items in descending date order"),
             server, "LogDescOrder");
  group =
      NewGroup(layout, "gbGeneralLogLimit", QStringLiteral(" Limit options in General Query Log "));
  QRadioButton *rbAll = NewRadio(group->layout(), "rbGeneralLogSelectAll",
                                 QStringLiteral("Select all records from log"));
  // Made by hand because it goes to AddControls together with the spin box and the label, instead
  // of being added alone.
  auto *rbLimit = new QRadioButton(QStringLiteral("Select only"));
  rbLimit->setObjectName(QStringLiteral("rbGeneralLogLimit"));
  QSpinBox *seLimit = NewSpin("seGeneralLogLimit", 1, INT_MAX);
  auto *laRecords = new QLabel(QStringLiteral("records"));
  laRecords->setObjectName(QStringLiteral("laGeneralLogRecords"));
  AddControls(group->layout(), {rbLimit, seLimit, laRecords});
  bind.Custom(
      [=] {
        (server->GeneralQueryLogUseLimit() ? rbLimit : rbAll)->setChecked(true);
        seLimit->setValue(server->GeneralQueryLogLimitRecords());
      },
      [=] {
        // The record count is written only while the limit is chosen. Switching to all records
        // therefore leaves the stored number as it was, ready for when the limit is turned on
        // again.
        server->SetGeneralQueryLogUseLimit(rbLimit->isChecked());
        if (rbLimit->isChecked())
          server->SetGeneralQueryLogLimitRecords(seLimit->value());
      });
  connect(rbLimit, &QRadioButton::toggled, this, [this] { UpdateMyEnabledStates(); });

  // Timeouts.
  page = NewPage("tsTimeouts", QStringLiteral("Timeouts"), 4770, 846, 1111421, ocTimeouts);
  FfrmTimeouts = CreateFrame<TTimeoutsFrame>();
  PageLayout(page)->addWidget(FfrmTimeouts);
  // The frame moves its own values; the callbacks only hand it the temporary timeouts, fetched
  // anew on each call.
  bind.Custom([=, this] { FfrmTimeouts->LoadOptions(s->Tools()->Timeouts()); },
              [=, this] { FfrmTimeouts->SaveOptions(s->Tools()->Timeouts()); });
}

void TfmMyOptions::FormCreate() {
  TfmBaseOptions::FormCreate();
  if (auto *box = Find<QCheckBox>(this, "cbShowFromAnotherDB"))
    box->show();
  // The Confirmations page lists its visible boxes without gaps.
  if (QVBoxLayout *layout = PageLayout(Page(QStringLiteral("tsConfirmations"))))
    layout->setSpacing(6);
}

void TfmMyOptions::PrepareControls() {
  // Hiding keeps the controls in the dialog, so lookups by name still find them.
  TfmBaseOptions::PrepareControls();
  // Fetching everything and the record-count modes are the data views' own here.
  if (auto *box = Find<QCheckBox>(this, "chFetchAll"))
    box->hide();
  if (auto *group = Find<QGroupBox>(this, "gbRecordsCount"))
    group->hide();
}

void TfmMyOptions::SharedConnectionClick(bool separate) {
  auto *cbUse = Find<QCheckBox>(this, "cbUseTransactions");
  if (!cbUse)
    return;
  // Unchecking remembers the transactions choice, then clears and disables the box; checking again
  // enables it and restores that choice. For example, a ticked box stores true and shows unticked,
  // and the next click ticks it again. The state must be stored before setChecked(false), or the
  // choice would be lost.
  if (separate) {
    cbUse->setEnabled(true);
    cbUse->setChecked(FUseTransactionsState);
  } else {
    FUseTransactionsState = cbUse->isChecked();
    cbUse->setEnabled(false);
    cbUse->setChecked(false);
  }
}

void TfmMyOptions::UpdateMyEnabledStates() {
  EnableControl("cbUserStorageEngine", IsChecked("cbUserEngine"));
  const bool limit = IsChecked("rbGeneralLogLimit");
  EnableControl("seGeneralLogLimit", limit);
  EnableControl("laGeneralLogRecords", limit);
}

void TfmMyOptions::LoadOptions() {
  TfmBaseOptions::LoadOptions();
  // A radio button that already has the loaded state emits no toggled signal, so the dependent
  // controls are set here explicitly, after the base has loaded the values.
  UpdateMyEnabledStates();
}

int TfmMyOptions::GetToolPageIndex(int toolType) const {
  // The page is looked up on each call, so the index follows the actual page order. Other tool
  // types are left to the base.
  if (toolType == 17)
    return Pages()->IndexOfPage(Page(QStringLiteral("tsServerProperties")));
  return TfmBaseOptions::GetToolPageIndex(toolType);
}

// The categories are the constants given to NewPage for the two added pages. Only the temporary
// settings are reset here; the controls are not touched, and any other category is ignored.
void TfmMyOptions::ResetCustomCategory(int category) {
  TMyAppSettings *s = MyTmpSettings();
  if (category == ocTimeouts)
    s->Tools()->Timeouts()->Init();
  else if (category == ocServerProperties)
    s->Tools()->ServerProperties()->Init();
}

void TfmMyOptions::ApplyOptions() {
  // The box is copied into the temporary settings before the base applies them; set afterwards,
  // the value would come too late for that step.
  if (auto *box = Find<QCheckBox>(this, "cbConfirmChangeMetaData"))
    MyTmpSettings()->Confirmations()->SetShowCompileWindow(box->isChecked());
  TfmBaseOptions::ApplyOptions();
  TMyAppSettings *settings = GetMyAppSettings();
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  // With no settings, server kind or repository there are no databases to update, but the base has
  // already applied the options by then.
  if (!settings || !repository)
    return;
  // Taken from the application settings, not the temporary ones, so this has to follow the base's
  // apply. Entries that are not a TMyDatabase fail the cast and are passed over.
  const TMyToolTimeouts *timeouts = settings->Tools()->Timeouts();
  TManagerDatabases *databases = repository->Databases();
  for (int i = 0; i < databases->GetCount(); ++i)
    if (auto *database = qobject_cast<TMyDatabase *>(databases->GetItems(i))) {
      database->SetConnectTimeout(int(timeouts->ConnectTimeout()));
      database->SetLockWaitTimeout(int(timeouts->LockWaitTimeout()));
    }
}

// Through the class factory when a dialog class is registered there.
std::unique_ptr<TfmBaseOptions> CreateEnvironmentOptionsDialog(QWidget *owner) {
  TMyClassFactory *factory = MyClassFactory();
  if (factory && factory->OptionsForm.Registered())
    return std::unique_ptr<TfmBaseOptions>(factory->CreateOptionsForm(owner));
  return std::make_unique<TfmMyOptions>(owner);
}

bool ShowMyToolOptions(int toolType) {
  // A new dialog is built for each call without an owner, and is destroyed on return once the
  // result has been taken.
  std::unique_ptr<TfmBaseOptions> dialog = CreateEnvironmentOptionsDialog(nullptr);
  return dialog->ShowToolOptions(toolType);
}

bool ShowEnvironmentOptions(QWidget *owner) {
  std::unique_ptr<TfmBaseOptions> dialog = CreateEnvironmentOptionsDialog(owner);
  return dialog->Execute();
}
