/*
 * Builds the controls for one event on the edit page, fills them from the event object, and on
 * apply writes them back into it. Edits are reported through ObjectPropertyChanged, and those that
 * change the kind of schedule or its optional ends first pass through rbAtClick. The three time
 * boxes share a single pop-up panel, whose calendar is made anew for the box being opened. Moments
 * change form on the way: BoxTime quotes them for the boxes, and EventTime gives back the event's
 * own text where the box was left alone. Compile raises a flag that IsObjectKnown reads.
 */
#include "objecteditors/EventViewF.h"

#include "appcore/BaseServer.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/EventRules.h"
#include "objecteditors/StoredObjF.h"
#include "objecteditors/RoutineDebugAction.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

// --- time boxes and calendar ---------------------------------------------------

TEventTimeEdit::TEventTimeEdit(QWidget *parent) : TcxComboPopupEdit(parent) {
  Combo()->setEditable(true);
  // Without NoInsert, pressing Enter after typing a moment would add that moment to the list
  // beside CURRENT_TIMESTAMP.
  Combo()->setInsertPolicy(QComboBox::NoInsert);
  Combo()->addItem(QStringLiteral("CURRENT_TIMESTAMP"));
  Combo()->setCurrentIndex(0);
  Properties().PopupWidth = 250;
}

QString TEventTimeEdit::Text() const {
  return Combo()->currentText();
}

void TEventTimeEdit::SetText(const QString &text) {
  // Replaces the edit line and leaves the list alone. editTextChanged still fires, so a moment
  // picked in the calendar is reported as a change just like a typed one.
  Combo()->setEditText(text);
}

bool TEventTimeEdit::CanDropDown() const {
  // The hook runs before the base class answers, because the shared panel has to hold this box's
  // calendar by the time it opens. When PopupControlMode() is false no calendar is prepared.
  if (PopupControlMode() && OnInitPopup)
    OnInitPopup();
  return TcxComboPopupEdit::CanDropDown();
}

TEventCalendar::TEventCalendar(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("EventCalendar"));
  FCalendar = new QCalendarWidget(this);
  FCalendar->setObjectName(QStringLiteral("Calendar"));
  FTime = new QTimeEdit(this);
  FTime->setObjectName(QStringLiteral("TimeEdit"));
  FTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("buOK"));
  auto *row = new QHBoxLayout;
  row->addWidget(FTime, 1);
  row->addWidget(ok);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(FCalendar);
  layout->addLayout(row);
  // One handler serves the OK button and the calendar's activated signal, so a double-click or
  // Enter on a date confirms it together with the time now in the time box.
  auto confirm = [this] {
    if (OnConfirm)
      OnConfirm(Moment());
  };
  connect(ok, &QPushButton::clicked, this, confirm);
  connect(FCalendar, &QCalendarWidget::activated, this, confirm);
}

QDateTime TEventCalendar::Moment() const {
  return QDateTime(FCalendar->selectedDate(), FTime->time());
}

void TEventCalendar::SetMoment(const QDateTime &moment) {
  FCalendar->setSelectedDate(moment.date());
  // Rebuilding the time from hour, minute and second drops the milliseconds that a current moment
  // carries: 10:15:30.250 becomes 10:15:30, the precision the box text has.
  FTime->setTime(QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
}

// --- the window -------------------------------------------------------------------

TfmEventView::TfmEventView(QWidget *owner) : TfmDBDependObj(owner) {
  setObjectName(QStringLiteral("fmEventView"));
  setWindowTitle(QStringLiteral("Scheduled Event"));
  auto *outer = new QVBoxLayout(tsEdit());

  auto *top = new QFormLayout;
  FedName = new QLineEdit(tsEdit());
  FedName->setObjectName(QStringLiteral("edName"));
  FedName->setMaxLength(64);
  auto *laName = new QLabel(QStringLiteral("&Name"), tsEdit());
  laName->setBuddy(FedName);
  top->addRow(laName, FedName);
  outer->addLayout(top);

  FpaDefiner = new QWidget(tsEdit());
  // The row gets a function instead of a pointer, so the database is looked up when it is needed;
  // SetManagerDatabase supplies it after construction.
  FcbDefiner = CreateDefinerRow(FpaDefiner, [this] { return ManagerDatabase(); });
  outer->addWidget(FpaDefiner);

  auto *groups = new QHBoxLayout;
  auto *schedule = new QGroupBox(QStringLiteral(" Schedule "), tsEdit());
  schedule->setObjectName(QStringLiteral("gbSchedule"));
  auto *grid = new QGridLayout(schedule);
  // Made in the order the rows read, which Tab follows.
  FrbAt = new QRadioButton(QStringLiteral("At"), schedule);
  FrbAt->setObjectName(QStringLiteral("rbAt"));
  FcpeAtTimestamp = new TEventTimeEdit(schedule);
  FcpeAtTimestamp->setObjectName(QStringLiteral("cpeAtTimestamp"));
  FlaAtInterval = new QLabel(QStringLiteral("Interval"), schedule);
  FlaAtInterval->setObjectName(QStringLiteral("laAtInterval"));
  FedAtIntervalQuantity = new QLineEdit(QStringLiteral("1"), schedule);
  FedAtIntervalQuantity->setObjectName(QStringLiteral("edAtIntervalQuantity"));
  FedAtIntervalQuantity->setMaxLength(64);
  FcbAtInterval = new QComboBox(schedule);
  FcbAtInterval->setObjectName(QStringLiteral("cbAtInterval"));
  FrbEvery = new QRadioButton(QStringLiteral("Every"), schedule);
  FrbEvery->setObjectName(QStringLiteral("rbEvery"));
  FrbAt->setChecked(true);
  FedEveryIntervalQuantity = new QLineEdit(QStringLiteral("1"), schedule);
  FedEveryIntervalQuantity->setObjectName(QStringLiteral("edEveryIntervalQuantity"));
  FedEveryIntervalQuantity->setMaxLength(64);
  FcbEveryInterval = new QComboBox(schedule);
  FcbEveryInterval->setObjectName(QStringLiteral("cbEveryInterval"));
  FcbStarts = new QCheckBox(QStringLiteral("Starts"), schedule);
  FcbStarts->setObjectName(QStringLiteral("cbStarts"));
  FcpeStart = new TEventTimeEdit(schedule);
  FcpeStart->setObjectName(QStringLiteral("cpeStart"));
  FcbEnds = new QCheckBox(QStringLiteral("Ends"), schedule);
  FcbEnds->setObjectName(QStringLiteral("cbEnds"));
  FcpeEnd = new TEventTimeEdit(schedule);
  FcpeEnd->setObjectName(QStringLiteral("cpeEnd"));
  // The text in front of each row names its box; an unnamed quantity box
  // would be read by the group's title. (A unit list reads its unit.)
  FcpeAtTimestamp->setAccessibleName(FrbAt->text());
  FedAtIntervalQuantity->setAccessibleName(FlaAtInterval->text());
  FedEveryIntervalQuantity->setAccessibleName(FrbEvery->text());
  FcpeStart->setAccessibleName(FcbStarts->text());
  FcpeEnd->setAccessibleName(FcbEnds->text());
  // The blank first entry lets an AT schedule have no added interval. It also shifts the rows: the
  // first unit is row 1 here but row 0 in the Every list, so units are looked up by text, not by
  // row number.
  FcbAtInterval->addItem(QString());
  // The loop relies on the units being consecutive enum values from myeiYear up to myeiUnknown,
  // which itself stays out of the lists.
  for (int i = myeiYear; i < myeiUnknown; ++i) {
    FcbAtInterval->addItem(TMyEvent::GetEventIntervalAsString(TMyEventInterval(i)));
    FcbEveryInterval->addItem(TMyEvent::GetEventIntervalAsString(TMyEventInterval(i)));
  }
  FcbEveryInterval->setCurrentIndex(0);
  grid->addWidget(FrbAt, 0, 0);
  grid->addWidget(FcpeAtTimestamp, 0, 1, 1, 3);
  grid->addWidget(FlaAtInterval, 1, 1);
  grid->addWidget(FedAtIntervalQuantity, 1, 2);
  grid->addWidget(FcbAtInterval, 1, 3);
  grid->addWidget(FrbEvery, 2, 0);
  grid->addWidget(FedEveryIntervalQuantity, 2, 2);
  grid->addWidget(FcbEveryInterval, 2, 3);
  grid->addWidget(FcbStarts, 3, 1);
  grid->addWidget(FcpeStart, 3, 2, 1, 2);
  grid->addWidget(FcbEnds, 4, 1);
  grid->addWidget(FcpeEnd, 4, 2, 1, 2);
  grid->setColumnStretch(3, 1);
  groups->addWidget(schedule, 1);

  auto *options = new QGroupBox(QStringLiteral(" Options "), tsEdit());
  options->setObjectName(QStringLiteral("gbOptions"));
  auto *optionsLayout = new QVBoxLayout(options);
  FcbEnabled = new QCheckBox(QStringLiteral("Enabled"), options);
  FcbEnabled->setObjectName(QStringLiteral("cbEnabled"));
  FlaEnabledState = new QLabel(QStringLiteral("(disabled on slave)"), options);
  FlaEnabledState->setObjectName(QStringLiteral("laEnabledState"));
  FlaEnabledState->hide();
  FcbNotPreserve = new QCheckBox(QStringLiteral("Don't preserve on completion"), options);
  FcbNotPreserve->setObjectName(QStringLiteral("cbNotPreserve"));
  auto *enabledRow = new QHBoxLayout;
  enabledRow->addWidget(FcbEnabled);
  enabledRow->addWidget(FlaEnabledState);
  enabledRow->addStretch();
  optionsLayout->addLayout(enabledRow);
  optionsLayout->addWidget(FcbNotPreserve);
  optionsLayout->addStretch();
  groups->addWidget(options);
  outer->addLayout(groups);

  // The drop-down of the three time boxes.
  FpaCalendar = new QWidget(this);
  FpaCalendar->setObjectName(QStringLiteral("paCalendar"));
  new QVBoxLayout(FpaCalendar);
  FpaCalendar->layout()->setContentsMargins(0, 0, 0, 0);
  FpaCalendar->hide();
  // The panel is the same for the three boxes, so each hook captures its own index by value and
  // tells PrepareCalendar whose text to read and write.
  for (int i = 0; i < 3; ++i) {
    TEventTimeEdit *box = TimeBox(i);
    box->Properties().SetPopupControl(FpaCalendar);
    box->OnInitPopup = [this, i] { PrepareCalendar(i); };
  }

  auto *laDefinition = new QLabel(QStringLiteral("&Definition"), tsEdit());
  FBodyFrame = CreateFrame<TEditFrame>(tsEdit());
  FBodyFrame->setObjectName(QStringLiteral("BodyFrame"));
  laDefinition->setBuddy(FBodyFrame->smmEdit());
  FstEditor = new TStatusBar(tsEdit());
  FstEditor->setObjectName(QStringLiteral("stEditor"));
  outer->addWidget(laDefinition);
  outer->addWidget(FBodyFrame, 1);
  outer->addWidget(FstEditor);

  // The signals used here also fire when code fills the controls, not just on typing. Loading
  // values therefore calls ObjectPropertyChanged as well, and whoever fills the form has to reset
  // the changed state afterwards, as NewObject does.
  auto changed = [this] { ObjectPropertyChanged(); };
  FBodyFrame->OnChange = [this](QObject *) { ObjectPropertyChanged(); };
  for (QLineEdit *e : {FedName, FedAtIntervalQuantity, FedEveryIntervalQuantity})
    connect(e, &QLineEdit::textChanged, this, changed);
  for (QComboBox *c : {FcbAtInterval, FcbEveryInterval})
    connect(c, &QComboBox::currentIndexChanged, this, changed);
  for (TEventTimeEdit *b : {FcpeAtTimestamp, FcpeStart, FcpeEnd})
    connect(b->Combo(), &QComboBox::editTextChanged, this, changed);
  connect(FcbDefiner, &QComboBox::editTextChanged, this, changed);
  connect(FcbNotPreserve, &QCheckBox::toggled, this, changed);
  // This has to be stateChanged: Qt counts a partly checked box as checked, so toggled would stay
  // silent when the box goes from the slave state to plain enabled, and the label would remain
  // visible.
  connect(FcbEnabled, &QCheckBox::stateChanged, this, [this] {
    cbEnabledStateChange();
    ObjectPropertyChanged();
  });
  // clicked comes from the user's action and not from setChecked, so code that switches the kind
  // of schedule must call rbAtClick itself. The two check boxes below use toggled, which fires in
  // both cases.
  for (QRadioButton *r : {FrbAt, FrbEvery})
    connect(r, &QRadioButton::clicked, this, [this] {
      rbAtClick();
      ObjectPropertyChanged();
    });
  for (QCheckBox *c : {FcbStarts, FcbEnds})
    connect(c, &QCheckBox::toggled, this, [this] {
      rbAtClick();
      ObjectPropertyChanged();
    });
  // Tab enters the schedule at its checked button, however it was checked
  // (a loaded event, a click); the arrow keys move between the two.
  auto tabToChecked = [this] {
    for (QRadioButton *r : {FrbAt, FrbEvery})
      r->setFocusPolicy(r->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  };
  for (QRadioButton *r : {FrbAt, FrbEvery})
    connect(r, &QRadioButton::toggled, this, tabToChecked);
  // The At button was checked before its signals were connected, so the tab order and the enabled
  // controls have to be set once by hand.
  tabToChecked();
  rbAtClick();
  AddRoutineDebugAction(this);
}

TfmEventView::~TfmEventView() {
  // The calendar panel may sit in a box's pop-up: it goes back first.
  for (int i = 0; i < 3; ++i)
    TimeBox(i)->ClosePopup();
}

// Uses the numbering of PrepareCalendar; an index other than 1 or 2 gives the AT box.
TEventTimeEdit *TfmEventView::TimeBox(int index) const {
  return index == 1 ? FcpeStart : index == 2 ? FcpeEnd : FcpeAtTimestamp;
}

QString TfmEventView::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\Events") : QString();
}

void TfmEventView::ShowSQLHelp() {
  // The topic is found by its page name, so its place in the list does not matter. If no page
  // matches, nothing is shown.
  for (int i = 0; i < SqlReferenceTopicCount(); ++i)
    if (GetSqlReferencePage(i).contains(QLatin1String("create-event"))) {
      ShowSqlReferenceTopic(i);
      return;
    }
}

void TfmEventView::rbAtClick() {
  const bool at = FrbAt->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{FcpeAtTimestamp, FlaAtInterval,
                                                     FedAtIntervalQuantity, FcbAtInterval})
    w->setEnabled(at);
  for (QWidget *w : std::initializer_list<QWidget *>{FedEveryIntervalQuantity, FcbEveryInterval,
                                                     FcbStarts, FcbEnds})
    w->setEnabled(!at);
  // The check boxes must get their enabled state first, since each date box combines that state
  // with the tick. With Every chosen, Starts ticked and Ends not, only the start box opens up;
  // switching to At disables both boxes but keeps the ticks for a switch back.
  FcpeStart->setEnabled(FcbStarts->isEnabled() && FcbStarts->isChecked());
  FcpeEnd->setEnabled(FcbEnds->isEnabled() && FcbEnds->isChecked());
}

void TfmEventView::cbEnabledStateChange() {
  FlaEnabledState->setVisible(FcbEnabled->checkState() == Qt::PartiallyChecked);
}

void TfmEventView::PrepareCalendar(int box) {
  // The previous calendar goes first, or each opening would add another one to the panel's layout.
  // At the first opening the pointer is null and the delete does nothing.
  delete FEventCalendar;
  FpaCalendar->setProperty("Tag", box);
  FEventCalendar = new TEventCalendar(FpaCalendar);
  FpaCalendar->layout()->addWidget(FEventCalendar);
  // A box showing '2030-01-01 00:00:00' opens the calendar on that moment; one showing
  // CURRENT_TIMESTAMP opens it on this computer's present time.
  FEventCalendar->SetMoment(ReadEventTime(TimeBox(box)->Text()));
  // The handler runs inside a signal of the calendar's own child widgets, so it must not delete
  // the calendar. It closes the pop-up and leaves the widget for the next opening to replace.
  FEventCalendar->OnConfirm = [this, box](const QDateTime &moment) {
    TimeBox(box)->SetText(FormatEventTime(moment));
    TimeBox(box)->ClosePopup();
    FpaCalendar->hide();
  };
}

void TfmEventView::SetManagerDatabase(TManagerDatabase *database) {
  // The base call comes first because the lines below read the database back through
  // ManagerDatabase() and Database(). Without a database or its feature information the definer
  // row is told not to show.
  TfmDBDependObj::SetManagerDatabase(database);
  FBodyFrame->SetDatabase(ManagerDatabase());
  TMyDatabase *db = Database();
  ShowDefinerRow(FpaDefiner, FcbDefiner,
                 db && db->SupportedFeatures() && db->SupportedFeatures()->IsEventDefinerSupported());
}

void TfmEventView::SetIsEditMode(bool value) {
  TfmDBDependObj::SetIsEditMode(value);
  if (!value) {
    cxPages()->SetActivePage(tsEdit());
    // Focus moves to the body only in a window already on screen with a usable editor; while the
    // window is still being opened it is left alone.
    if (isVisible() && FBodyFrame->smmEdit()->isEnabled())
      FBodyFrame->smmEdit()->setFocus();
  }
}

void TfmEventView::NewObject(const QString &objectNameTemplate, TManagerDatabase *database) {
  TfmDBDependObj::NewObject(objectNameTemplate, database);
  FedName->setText(objectNameTemplate);
  FedAtIntervalQuantity->setText(QStringLiteral("1"));
  // Only a loaded event can be disabled on the slave, so a new one gets a plain two-state box.
  FcbEnabled->setTristate(false);
  FcbEnabled->setChecked(true);
  FcbNotPreserve->setChecked(true);
  FBodyFrame->SetText(QStringLiteral("BEGIN\r\n\r\nEND"));
  // This must stay last: the setters above raise change signals, and a new event nobody has
  // touched should not count as changed.
  SetIsObjectChanged(false);
}

namespace {

// A moment the server wrote ("2030-01-01 00:00:00") in the boxes' quoted form.
QString BoxTime(const QString &serverText) {
  const QDateTime moment =
      QDateTime::fromString(serverText.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Text in another form passes through as it is. That covers CURRENT_TIMESTAMP and also a moment
  // already in quotes, which an earlier apply may have stored in the event.
  return moment.isValid() ? FormatEventTime(moment) : serverText;
}

// A box still showing the event's moment gives that moment as the event has
// it, so that the schedule counts as unchanged: an ALTER that repeats a
// passed schedule makes the server disable the event.
QString EventTime(const QString &boxText, const QString &eventText) {
  // Suppose the event holds 2030-01-01 00:00:00. The untouched box shows it in quotes, the two
  // sides match, and the unquoted original is returned. With the day changed to 02 they differ,
  // and the quoted box text is returned.
  return boxText == BoxTime(eventText) ? eventText : boxText;
}

// The server decides whether a moment has passed: by its clock, not by this
// computer's, in the time zone the event's moments are in (a stored event
// keeps the zone it was made in; a new one has the session's). The session's
// zone where the server cannot convert to the event's (a named zone without
// the server's zone tables), the local clock only when the server cannot be
// asked.
QDateTime ServerNow(TMyDatabase *db, const QString &eventZone) {
  if (db) {
    const QString sessionNow = QStringLiteral("NOW()");
    const QString eventNow = eventZone.isEmpty()
                                 ? sessionNow
                                 : QStringLiteral("CONVERT_TZ(NOW(), @@SESSION.time_zone, %1)")
                                       .arg(EscapeMySqlString(eventZone, true, db->EscapeMode()));
    // A failed query must not stop the apply, so an Exception ends here and control drops to the
    // local clock below.
    try {
      const TMyRows rows = db->ReadRows(QStringLiteral("SELECT %1, %2").arg(eventNow, sessionNow));
      // The columns are tried in order of preference. CONVERT_TZ gives NULL for a zone the server
      // cannot resolve, which is no valid moment, so the loop goes on to the plain NOW() in column
      // 1. For an event without a zone both columns are NOW().
      for (int column = 0; rows.Count() > 0 && column < 2; ++column) {
        const QDateTime now = QDateTime::fromString(rows.Rows.at(0).value(column).trimmed(),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (now.isValid())
          return now;
      }
    } catch (const Exception &) {
    }
  }
  return QDateTime::currentDateTime();
}

} // namespace

void TfmEventView::LoadObjectToFields(TMetaObject *object) {
  TfmDBDependObj::LoadObjectToFields(object);
  auto *event = qobject_cast<TMyEvent *>(object);
  if (!event)
    return;
  FedName->setText(event->Name());
  const QString unit = TMyEvent::GetEventIntervalAsString(event->Interval());
  if (event->EventType() == myetOneTime) {
    FrbAt->setChecked(true);
    FcpeAtTimestamp->SetText(BoxTime(event->ExecuteAt()));
    FedAtIntervalQuantity->setText(event->IntervalValue());
    // findText gives -1 for a unit missing from the list, and max turns that into row 0. Here that
    // is the blank entry, so no interval is shown; in the Every list below it is the first unit.
    FcbAtInterval->setCurrentIndex(std::max(0, FcbAtInterval->findText(unit)));
  } else {
    FrbEvery->setChecked(true);
    FedEveryIntervalQuantity->setText(event->IntervalValue());
    FcbEveryInterval->setCurrentIndex(std::max(0, FcbEveryInterval->findText(unit)));
    // Without a STARTS moment the tick goes but the box keeps its former text. That text does no
    // harm, since ApplyFieldsToObject reads the box only when it is ticked. Ends works the same
    // way.
    FcbStarts->setChecked(!event->Starts().isEmpty());
    if (!event->Starts().isEmpty())
      FcpeStart->SetText(BoxTime(event->Starts()));
    FcbEnds->setChecked(!event->Ends().isEmpty());
    if (!event->Ends().isEmpty())
      FcpeEnd->SetText(BoxTime(event->Ends()));
  }
  // setChecked on the radio buttons raises no clicked signal, so without this call the controls of
  // the kind shown before would stay enabled.
  rbAtClick();
  // The box has a third state only for an event disabled on the slave, so
  // that an edit which leaves the box alone keeps that status.
  FcbEnabled->setTristate(event->DisabledOnSlave());
  // DisabledOnSlave is asked first and wins over Enabled. ApplyFieldsToObject splits the state
  // again: partly checked is stored as not enabled and disabled on the slave.
  FcbEnabled->setCheckState(event->DisabledOnSlave() ? Qt::PartiallyChecked
                            : event->Enabled()       ? Qt::Checked
                                                     : Qt::Unchecked);
  FcbNotPreserve->setChecked(!event->Preserve());
  FBodyFrame->SetText(event->Body());
  FcbDefiner->setEditText(event->Definer());
}

// Returns false for an object that is not an event and for a schedule already over. The second
// check needs the filled object, so by then the event carries the new values even though the apply
// is refused.
bool TfmEventView::ApplyFieldsToObject(TMetaObject *object) {
  auto *event = qobject_cast<TMyEvent *>(object);
  if (!event)
    return false;
  event->SetName(FedName->text());
  if (FrbAt->isChecked()) {
    event->SetEventType(myetOneTime);
    event->SetExecuteAt(EventTime(FcpeAtTimestamp->Text(), event->ExecuteAt()));
    event->SetIntervalValue(FedAtIntervalQuantity->text());
    event->SetInterval(TMyEvent::GetEventIntervalByString(FcbAtInterval->currentText()));
  } else {
    event->SetEventType(myetRecurring);
    event->SetIntervalValue(FedEveryIntervalQuantity->text());
    event->SetInterval(TMyEvent::GetEventIntervalByString(FcbEveryInterval->currentText()));
    // An unticked box stores an empty text, which LoadObjectToFields reads as no STARTS; the same
    // holds for ENDS.
    event->SetStarts(FcbStarts->isChecked() ? EventTime(FcpeStart->Text(), event->Starts())
                                            : QString());
    event->SetEnds(FcbEnds->isChecked() ? EventTime(FcpeEnd->Text(), event->Ends()) : QString());
  }
  event->SetEnabled(FcbEnabled->checkState() == Qt::Checked);
  event->SetDisabledOnSlave(FcbEnabled->checkState() == Qt::PartiallyChecked);
  event->SetPreserve(!FcbNotPreserve->isChecked());
  // Kept for MarkApplyError, which needs the body as it was applied to place the server's message,
  // whatever the editor holds by then.
  FApplyBodyText = FBodyFrame->Text();
  event->SetBody(FApplyBodyText);
  event->SetComment(mmDesc()->toPlainText());
  event->SetDefiner(FcbDefiner->currentText());
  // A newly entered '2020-01-01 00:00:00' with no unit and "Don't preserve" ticked is refused
  // here. ServerNow is evaluated as an argument, so the server is asked on every apply that gets
  // this far, for recurring events too.
  if (IsEventExpired(*event, ServerNow(Database(), event->TimeZone()))) {
    ShowErrorMessage(GetMessageString(
        QStringLiteral("sEventExpiredError"),
        QStringLiteral(
            "Event execution time is in the past and ON COMPLETION NOT PRESERVE is set.")));
    return false;
  }
  return true;
}

void TfmEventView::FormCreate() {
  TfmDBDependObj::FormCreate();
  FBodyFrame->SetStatus(FstEditor);
}

bool TfmEventView::Compile() {
  // Marks the time in which a missing event may simply have run. The flag is cleared on both ways
  // out; left set after an exception, it would make IsObjectKnown explain a later, ordinary
  // disappearance as a finished run.
  FCompiling = true;
  bool done = false;
  try {
    done = TfmDBDependObj::Compile();
  } catch (...) {
    FCompiling = false;
    throw;
  }
  FCompiling = false;
  return done;
}

bool TfmEventView::IsObjectKnown(const QString &name) {
  // A one-time event that is not preserved may have run, and the server
  // dropped it, before its own compile reads it back: no one else removed
  // it.
  TMyDatabase *db = Database();
  if (FCompiling && FrbAt->isChecked() && FcbNotPreserve->isChecked() && db) {
    // The names are read again before the search, since the list held here may still contain an
    // event the server has just dropped.
    db->Events()->RefreshNames();
    if (!FindObjectByName(name)) {
      ShowInfoMessage(GetMessageStringFmt(
          QStringLiteral("sEventRanAndDropped"),
          QStringLiteral("%s '%s' has already run, and the server dropped it: it is not "
                         "preserved on completion."),
          {ObjectTypeName(), name}));
      // An editor of an existing event is closed because its object is gone. One still creating
      // its event stays open, so the text can be corrected and compiled again.
      if (IsEditMode() && !ObjectName().isEmpty())
        StillClose();
      return false;
    }
  }
  return TfmDBDependObj::IsObjectKnown(name);
}

void TfmEventView::MarkApplyError(const QString &message, const QString &statement) {
  MarkBodyError(FBodyFrame, FApplyBodyText, message, statement);
}

TMetaObject *TfmEventView::CreateNewObject() {
  TMyDatabase *db = Database();
  // Gives null without a database, as FindObjectByName does, so callers have to check the result.
  return db ? qobject_cast<TMetaObject *>(db->Events()->Add()) : nullptr;
}

TMetaObject *TfmEventView::FindObjectByName(const QString &displayName) {
  TMyDatabase *db = Database();
  return db ? db->Events()->FindByName(ObjectNameFromDisplayName(displayName)) : nullptr;
}

// --- opening ---------------------------------------------------------------------

TfmEventView *ShowEventEditor(const QString &name, TManagerDatabase *database) {
  // The 85 here and in NewEventEditor is the number ObjectType() returns, so the places have to be
  // changed together.
  return OpenObjectEditor<TfmEventView>(name, database, 85);
}

TfmEventView *NewEventEditor(TManagerDatabase *database) {
  return NewObjectEditor<TfmEventView>(database, 85, MyObjectNameTemplate(85));
}
