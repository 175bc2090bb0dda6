#pragma once

// The editor of a scheduled event: name, definer, the schedule (once AT a
// moment, optionally plus an interval, or EVERY interval with optional
// STARTS and ENDS), ENABLE or DISABLE, ON COMPLETION [NOT] PRESERVE and
// the DO body. The three time boxes open a calendar with the time.

#include "objecteditors/DBDependObjF.h"

#include "frames/controls/cxComboPopupEdit.h"

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimeEdit;
class TDefinerComboBox;
class TEditFrame;
class TStatusBar;

// A time box of the schedule: CURRENT_TIMESTAMP in its list, the calendar
// in its pop-up.
class TEventTimeEdit : public TcxComboPopupEdit {
  Q_OBJECT
public:
  explicit TEventTimeEdit(QWidget *parent = nullptr);
  QString Text() const;
  void SetText(const QString &text);
  // Runs just before the calendar opens.
  std::function<void()> OnInitPopup;

protected:
  bool CanDropDown() const override;
};

// The calendar of the drop-down, in date-and-time mode.
class TEventCalendar : public QWidget {
  Q_OBJECT
public:
  explicit TEventCalendar(QWidget *parent = nullptr);
  QCalendarWidget *Calendar() const { return FCalendar; }
  QTimeEdit *TimeEdit() const { return FTime; }
  QDateTime Moment() const;
  void SetMoment(const QDateTime &moment);
  // The user confirmed a moment.
  std::function<void(const QDateTime &moment)> OnConfirm;

private:
  QCalendarWidget *FCalendar;
  QTimeEdit *FTime;
};

class TfmEventView : public TfmDBDependObj {
  Q_OBJECT
public:
  explicit TfmEventView(QWidget *owner = nullptr);
  ~TfmEventView() override;

  QLineEdit *edName() const { return FedName; }
  QWidget *paDefiner() const { return FpaDefiner; }
  TDefinerComboBox *cbDefiner() const { return FcbDefiner; }
  // Partly checked for an event disabled on the slave; it then offers that
  // state among its three.
  QCheckBox *cbEnabled() const { return FcbEnabled; }
  QLabel *laEnabledState() const { return FlaEnabledState; }
  QCheckBox *cbNotPreserve() const { return FcbNotPreserve; }
  QRadioButton *rbAt() const { return FrbAt; }
  QRadioButton *rbEvery() const { return FrbEvery; }
  TEventTimeEdit *cpeAtTimestamp() const { return FcpeAtTimestamp; }
  QLineEdit *edAtIntervalQuantity() const { return FedAtIntervalQuantity; }
  QComboBox *cbAtInterval() const { return FcbAtInterval; }
  QLineEdit *edEveryIntervalQuantity() const { return FedEveryIntervalQuantity; }
  QComboBox *cbEveryInterval() const { return FcbEveryInterval; }
  QCheckBox *cbStarts() const { return FcbStarts; }
  QCheckBox *cbEnds() const { return FcbEnds; }
  TEventTimeEdit *cpeStart() const { return FcpeStart; }
  TEventTimeEdit *cpeEnd() const { return FcpeEnd; }
  QWidget *paCalendar() const { return FpaCalendar; }
  TEventCalendar *EventCalendar() const { return FEventCalendar; }
  TEditFrame *BodyFrame() const { return FBodyFrame; }
  TStatusBar *stEditor() const { return FstEditor; }

  int ObjectType() const override { return 85; }
  QString GetLocalizationName() const override { return QStringLiteral("fmEventView"); }
  QString GetBarsKey() const override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void SetIsEditMode(bool value) override;
  void ShowSQLHelp() override;
  void NewObject(const QString &objectNameTemplate, TManagerDatabase *database) override;
  bool ApplyFieldsToObject(TMetaObject *object) override;
  void MarkApplyError(const QString &message, const QString &statement) override;
  bool Compile() override;
  bool IsObjectKnown(const QString &name) override;

protected:
  void FormCreate() override;

public:
  bool HasDescriptionPage() const override { return true; }
  void LoadObjectToFields(TMetaObject *object) override;
  TMetaObject *CreateNewObject() override;
  TMetaObject *FindObjectByName(const QString &displayName) override;

  // Enables the schedule controls for the chosen kind.
  void rbAtClick();
  // Makes the calendar for a time box (0 AT, 1 STARTS, 2 ENDS).
  void PrepareCalendar(int box);

private:
  TEventTimeEdit *TimeBox(int index) const;
  void cbEnabledStateChange();

  QLineEdit *FedName;
  QWidget *FpaDefiner;
  TDefinerComboBox *FcbDefiner;
  QCheckBox *FcbEnabled;
  QLabel *FlaEnabledState;
  QCheckBox *FcbNotPreserve;
  QRadioButton *FrbAt;
  QRadioButton *FrbEvery;
  TEventTimeEdit *FcpeAtTimestamp;
  QLabel *FlaAtInterval;
  QLineEdit *FedAtIntervalQuantity;
  QComboBox *FcbAtInterval;
  QLineEdit *FedEveryIntervalQuantity;
  QComboBox *FcbEveryInterval;
  QCheckBox *FcbStarts;
  QCheckBox *FcbEnds;
  TEventTimeEdit *FcpeStart;
  TEventTimeEdit *FcpeEnd;
  QWidget *FpaCalendar;
  TEventCalendar *FEventCalendar = nullptr;
  TEditFrame *FBodyFrame;
  TStatusBar *FstEditor;
  // The body text the last apply sent.
  QString FApplyBodyText;
  bool FCompiling = false;
};

TfmEventView *ShowEventEditor(const QString &name, TManagerDatabase *database);
TfmEventView *NewEventEditor(TManagerDatabase *database);
