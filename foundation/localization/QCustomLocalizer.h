#pragma once

#include "foundation/localization/QCustomLanguageSource.h"

#include <QObject>
#include <QPointer>

// Base of the components that re-apply the texts of their owner when the
// language of their source changes. A localizer is a child of its owner.
class TQCustomLocalizer : public TComponent {
  Q_OBJECT
public:
  explicit TQCustomLocalizer(QObject *owner);
  ~TQCustomLocalizer() override;

  TQCustomLanguageSource *Source() const { return FSource; }
  void SetSource(TQCustomLanguageSource *value);

  bool ClearBeforeSave() const { return FClearBeforeSave; }
  void SetClearBeforeSave(bool value) { FClearBeforeSave = value; }

  // File and display name of the source's active language; empty without one.
  QString FileName() const;
  QString LanguageName() const;

  // Loading from a stored form (BeginLoading): the source is only remembered
  // until Loaded.
  void Loaded() override;

  virtual void Localize() = 0;
  virtual void Save();
  virtual void DoLanguageChanging(int index, bool &allow);
  virtual void DoLanguageChanged();
  virtual void DeleteExcluded(QObject *owner) = 0;

  TQLangChangingEvent OnLanguageChanging;
  TQNotifyEvent OnLanguageChanged;

private:
  friend class TQCustomLanguageSource;
  // Called by a source that goes away: forget it and put back the built-in texts.
  void SourceRemoved();

  TQCustomLanguageSource *FSource = nullptr;
  TQCustomLanguageSource *FStreamSource = nullptr;
  bool FClearBeforeSave = false;
};
