#pragma once

#include "foundation/localization/QCustomLocalizer.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

// How the form localizer sees the objects of a window: which components an
// owner holds, which of them are frames (owners of their own components), and
// how a property path reads and writes as text. The core answer works on the
// meta-object properties of any QObject tree; the window library installs one
// that knows the widgets (captions, hints, item lists, tabs).
class TQPropertyAccessor {
public:
  virtual ~TQPropertyAccessor();

  // A frame owns the components below it: keys of its components carry its
  // name. An object carrying its own form localizer, or one marked with
  // MarkAsFrame, is a frame.
  virtual bool IsFrame(QObject *obj);
  // Objects whose texts the localizer never reads or writes (for example
  // edits that hide what is typed).
  virtual bool IsHidden(QObject *obj);
  // The named components an owner holds, in tree order, without those of
  // the frames among them.
  virtual QList<QObject *> HeldComponents(QObject *owner);
  QObject *FindHeld(QObject *owner, const QString &name);
  // The object held by an object-valued property ("Action"), or nullptr.
  virtual QObject *ObjectProperty(QObject *obj, const QString &name);
  // The text of a property path; false when the path names no property.
  virtual bool ReadText(QObject *obj, const QString &path, QString &value);
  // Writes a value. List properties take a comma list; a text property that
  // is empty now stays empty unless saveEmpty is set.
  virtual void WriteText(QObject *obj, const QString &path, const QString &value, bool saveEmpty);
  // Character set and reading order of a language, for one component.
  virtual void ApplyFonts(QObject *obj, quint8 charSet, TQBiDiMode biDiMode);
};

// Marks an object as a frame for the localizer.
void MarkAsFrame(QObject *obj, bool frame = true);

// The accessor new localizers use (the meta-object one unless the window
// library installed its own).
std::shared_ptr<TQPropertyAccessor> GetDefaultPropertyAccessor();
void SetDefaultPropertyAccessor(std::shared_ptr<TQPropertyAccessor> accessor);

enum TQSaveOption { soSaveEmpty = 1, soIgnoreDependencyIfEmpty = 2, soIncludeFrames = 4 };
using TQSaveOptions = int;

using TQPropProcessingEvent = std::function<void(
    QObject *sender, QObject *obj, const QString &propName, QString &newValue, bool &allow)>;
using TQPropProcessedEvent = std::function<void(QObject *sender, QObject *obj,
                                                const QString &propName, const QString &value)>;
using TQPropBeforeLocalize = std::function<void(QObject *sender, QString &section)>;

// The localizer of one window or frame: translates the listed text
// properties of its owner and of the components it holds into the active
// language, and puts the built-in texts back when the built-in language is
// chosen again. Keys in the language file are component path "." property
// path, in one section per window.
class TQFormLocalizer : public TQCustomLocalizer {
  Q_OBJECT
public:
  // Raises EQLocalError without an owner or when the owner has one already.
  explicit TQFormLocalizer(QObject *owner);
  ~TQFormLocalizer() override;

  const QStringList &PropNames() const { return FPropNames; }
  void SetPropNames(const QStringList &value);
  // key=built-in text lines (value syntax of the language files).
  const QStringList &Originals() const { return FOriginals; }
  void SetOriginals(const QStringList &value) { FOriginals = value; }
  const QStringList &Dependencies() const { return FDependencies; }
  void SetDependencies(const QStringList &value);
  const QStringList &Excluded() const { return FExcluded; }
  void SetExcluded(const QStringList &value);
  TQSaveOptions SaveOptions() const { return FSaveOptions; }
  void SetSaveOptions(TQSaveOptions value) { FSaveOptions = value; }

  TQPropertyAccessor *Accessor() const { return FAccessor.get(); }
  void SetAccessor(std::shared_ptr<TQPropertyAccessor> accessor);

  void Localize() override;
  void Save() override;
  void DoLanguageChanging(int index, bool &allow) override;
  void DoLanguageChanged() override;
  void DeleteExcluded(QObject *owner) override;

  virtual void DoPropertyLocalizing(QObject *obj, const QString &propName, QString &newValue,
                                    bool &allow);
  virtual void DoPropertyLocalized(QObject *obj, const QString &propName, const QString &value);
  virtual void DoPropertySaving(QObject *obj, const QString &propName, QString &newValue,
                                bool &allow);
  virtual void DoPropertySaved(QObject *obj, const QString &propName, const QString &value);
  virtual void LocalizeAs(const QString &section);
  virtual void SaveAs(const QString &section);

  void Assign(const TQFormLocalizer &other);

  // Key helpers (relative to the owner).
  QString ComponentPath(QObject *component);
  QString PropertyKey(QObject *obj, const QString &propPath);

  TQPropProcessingEvent OnPropertyLocalizing;
  TQPropProcessedEvent OnPropertyLocalized;
  TQPropProcessingEvent OnPropertySaving;
  TQPropProcessedEvent OnPropertySaved;
  TQPropBeforeLocalize OnBeforeLocalize;

private:
  enum TCollectMode { cmRecord, cmSave };
  static QObject *CheckOwner(QObject *owner);
  QObject *OwnerOf(QObject *component);
  // The components the localizer walks: the owner, then what it holds (and,
  // with soIncludeFrames, what the frames hold); the skipped ones are excluded.
  void Walk(QObject *owner, const std::function<bool(QObject *)> &visit, bool skipExcluded);
  void Record(const QStringList &names);
  bool Collect(QObject *component, const QString &name, TCollectMode mode, const QString &section);
  QObject *ResolveKey(const QString &key, QString &propPath);
  void Apply(QObject *obj, const QString &propPath, const QString &value);
  void Restore(const QStringList *onlyNames);
  void ApplyFonts(quint8 charSet, TQBiDiMode biDiMode);
  bool IsExcludedPath(const QString &path) const;

  QStringList FPropNames;
  QStringList FOriginals;
  QStringList FDependencies;
  QStringList FExcluded;
  TQSaveOptions FSaveOptions = 0;
  std::shared_ptr<TQPropertyAccessor> FAccessor;
};
