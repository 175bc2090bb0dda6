#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TQCustomLocalizer;
class TQCustomLanguageSource;

// The localization engine's one error class.
class EQLocalError : public Exception {
public:
  using Exception::Exception;
};

// The engine's message texts.
inline const QString SQLIndexOutOfBounds = QStringLiteral("Index out of bounds (%d)");
inline const QString SQLReadOnlySource =
    QStringLiteral("Cannot write to source file (ReadOnly = True)!");
inline const QString SQLSourceNotSpecified = QStringLiteral("Language source must be specified!");
inline const QString SQLOwnerNotSpecified = QStringLiteral("Owner is not specified!");
inline const QString SQLAlreadyContains =
    QStringLiteral("'%s' already contains instance of %s class!");
inline const QString SQLDefaultLanguageName = QStringLiteral("Default");

// The section of a language file that holds its general settings.
inline const QString sQLGeneralSettingsSection = QStringLiteral("General Settings");

// Reading order of a language.
enum TQBiDiMode : quint8 {
  bdLeftToRight = 0,
  bdRightToLeft = 1,
  bdRightToLeftNoAlign = 2,
  bdRightToLeftReadingOnly = 3
};

// The Windows font character-set numbers languages name in their files.
constexpr quint8 DEFAULT_CHARSET = 1;
// The constant's name for a character-set number ("DEFAULT_CHARSET" for an unknown one).
QString FontCharSetToIdent(quint8 charSet);
// The number of a constant's name, compared without regard to case; 1 for an unknown name.
quint8 IdentToFontCharSet(const QString &ident);

using TQNotifyEvent = std::function<void(QObject *sender)>;
using TQLangChangingEvent = std::function<void(QObject *sender, int index, bool &allowChange)>;
using TQLoadStringEvent =
    std::function<void(QObject *sender, const QString &stringName, QString &value)>;
using TQSaveStringEvent =
    std::function<void(QObject *sender, const QString &stringName, const QString &value)>;
using TQStringsEvent = std::function<void(QObject *sender, QStringList &strings)>;
using TQGetFormSectionEvent = std::function<void(QObject *sender, QString &section)>;
using TQSetFormSectionEvent = std::function<void(QObject *sender, const QString &section)>;
using TQGetFontCharSet = std::function<void(QObject *sender, quint8 &charSet)>;
using TQSetFontCharSet = std::function<void(QObject *sender, quint8 charSet)>;
using TQGetBiDiMode = std::function<void(QObject *sender, TQBiDiMode &mode)>;
using TQSetBiDiMode = std::function<void(QObject *sender, TQBiDiMode mode)>;
using TQGetLanguageName = std::function<void(QObject *sender, QString &name)>;
using TQSetLanguageName = std::function<void(QObject *sender, const QString &name)>;
using TQLangFileNameEvent = std::function<void(QObject *sender, QString &fileName)>;

// Settings of the active language, kept in its file's "General Settings"
// section. The fields only hold values while no language is active or the
// source cannot be written.
class TQLanguageSettings {
public:
  explicit TQLanguageSettings(TQCustomLanguageSource *source);
  virtual ~TQLanguageSettings();

  virtual QString GetLanguageName();
  virtual void SetLanguageName(const QString &value);
  virtual TQBiDiMode GetBiDiMode();
  virtual void SetBiDiMode(TQBiDiMode value);
  virtual quint8 GetFontCharSet();
  virtual void SetFontCharSet(quint8 value);

  QString LanguageName() { return GetLanguageName(); }
  TQBiDiMode BiDiMode() { return GetBiDiMode(); }
  quint8 FontCharSet() { return GetFontCharSet(); }

  // Copies the reading order and the character set (not the name).
  void Assign(TQLanguageSettings &other);

private:
  QString ReadGeneral(const QString &ident, const QString &defaultValue);
  void WriteGeneral(const QString &ident, const QString &value);
  bool HoldsValuesItself() const;

  TQCustomLanguageSource *FSource;
  QString FLanguageName;
  TQBiDiMode FBiDiMode = bdLeftToRight;
  quint8 FFontCharSet = DEFAULT_CHARSET;
};

// A language source: the list of languages (display name and file of each),
// which one is active (-1: the built-in texts) and the named strings of a
// section of the active language. Localizers register with it and are told
// when the language changes.
class TQCustomLanguageSource : public TComponent {
  Q_OBJECT
public:
  explicit TQCustomLanguageSource(QObject *owner = nullptr);
  ~TQCustomLanguageSource() override;

  // ActiveLanguage
  int ActiveLanguage() const { return FActiveLanguage; }
  virtual void SetActiveLanguage(int index);
  TQLanguageSettings *ActiveSettings() const { return FActiveSettings; }

  // One "display name=file name" line per language.
  const QStringList &Languages() const { return FLanguages; }
  // Assigning the list always activates the built-in language.
  void SetLanguages(const QStringList &languages);
  // Appends one language to the list, without activating anything.
  void AddLanguage(const QString &displayName, const QString &fileName);
  int LanguageCount() const { return static_cast<int>(FLanguages.size()); }

  const QString &OriginalName() const { return FOriginalName; }
  void SetOriginalName(const QString &value) { FOriginalName = value; }

  QString FormSection() { return GetFormSection(); }
  void SetFormSectionValue(const QString &value) { SetFormSection(value); }
  bool IsUpdating() const { return FUpdating; }
  bool ReadOnly() { return GetReadOnly(); }

  QString GetLanguageName(int index) const;
  void SetLanguageName(int index, const QString &value);
  QString GetLanguageValue(int index) const;
  void SetLanguageValue(int index, const QString &value);

  void AddLocalizer(TQCustomLocalizer *localizer, bool allowLocalize);
  void RemoveLocalizer(TQCustomLocalizer *localizer);
  const QList<TQCustomLocalizer *> &Localizers() const { return FLocalizers; }
  void Localize();
  void Save();
  void BeginUpdate();
  void EndUpdate();

  // Loading from a stored form (BeginLoading): while it lasts, ActiveLanguage
  // only remembers the value; Loaded applies it.
  void Loaded() override;

  virtual void DoLanguageChanging(int index, bool &allow);
  virtual void DoLanguageChanged();
  virtual void DoLanguageOpen();
  virtual void DoLanguageClose();
  virtual QString GetFormSection();
  virtual bool GetReadOnly();
  virtual void SetFormSection(const QString &value);
  virtual QString LoadString(const QString &stringName, const QString &defaultValue);
  virtual void SaveString(const QString &stringName, const QString &value);
  virtual void LoadStrings(QStringList *strings);
  virtual void SaveStrings(QStringList *strings);
  virtual void Clear();
  virtual void ClearAll();
  virtual bool DesignTime() { return true; }

  // A string of a named section, read without touching the current section.
  // Safe to call from any thread: the message lookup of worker threads reads
  // through this, so that it never switches the section under a window that
  // is being localized.
  virtual QString LoadStringFrom(const QString &section, const QString &stringName,
                                 const QString &defaultValue);

  virtual void Assign(const TQCustomLanguageSource &source);

  TQLangChangingEvent OnLanguageChanging;
  TQNotifyEvent OnLanguageChanged;
  TQNotifyEvent OnClearAll;
  TQNotifyEvent OnLanguageOpen;
  TQNotifyEvent OnClear;
  TQNotifyEvent OnLanguageClose;
  TQLoadStringEvent OnLoadString;
  TQSaveStringEvent OnSaveString;
  TQStringsEvent OnLoadStrings;
  TQStringsEvent OnSaveStrings;
  TQGetFormSectionEvent OnGetFormSection;
  TQSetFormSectionEvent OnSetFormSection;
  TQGetFontCharSet OnGetFontCharSet;
  TQGetBiDiMode OnGetBiDiMode;
  TQSetBiDiMode OnSetBiDiMode;
  TQSetFontCharSet OnSetFontCharSet;
  TQGetLanguageName OnGetLanguageName;
  TQSetLanguageName OnSetLanguageName;

protected:
  void CheckIndex(int index) const;
  void CheckReadOnly();

private:
  int FActiveLanguage = -1;
  int FInternalLanguage = -1;
  int FStreamedLanguage = -1;
  QList<TQCustomLocalizer *> FLocalizers;
  QString FOriginalName = QStringLiteral("Original");
  QStringList FLanguages;
  bool FLoaded = false;
  bool FUpdating = false;
  QString FFormSection;
  TQLanguageSettings *FActiveSettings;
};

// A language source whose languages are files.
class TQFileLanguageSource : public TQCustomLanguageSource {
  Q_OBJECT
public:
  explicit TQFileLanguageSource(QObject *owner = nullptr);

  const QString &DefaultFileExt() const { return FDefaultFileExt; }
  void SetDefaultFileExt(const QString &value) { FDefaultFileExt = value; }

  // The file of a language; OnGetFileName may change a non-empty one.
  QString GetLanguageFile(int index);
  void SetLanguageFile(int index, const QString &value);

  void Assign(const TQCustomLanguageSource &source) override;

  TQLangFileNameEvent OnGetFileName;

private:
  QString FDefaultFileExt = QStringLiteral("lng");
};
