#pragma once

#include "platform/rtl/Classes.h"

#include <QObject>
#include <QString>

// The SQL editor's dictionary of correctly spelled words (substitutions),
// each with the misspellings (misprints) that stand for it, and the options
// with which the editor frame highlights or replaces misprints as the user
// types. A built-in dictionary of SQL keywords ships as the resource
// "SUBSTITUTIONS" (a REGEDIT4 text) and is imported into the registry when
// the settings have no auto-correction key yet.
namespace EditorAutoCorrectionTypes {
Q_NAMESPACE
// Highlight misprints only, highlight and replace them, or neither.
enum TSpellCheckingMode { scmdHighlight, scmdAuto, scmdNone };
Q_ENUM_NS(TSpellCheckingMode)
} // namespace EditorAutoCorrectionTypes

using namespace EditorAutoCorrectionTypes;

class TMisprint : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(bool Ignore READ Ignore WRITE SetIgnore)
  Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
  explicit TMisprint(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
  void Assign(TPersistent *Source) override;

  // Kept in the dictionary but not used.
  bool Ignore() const { return FIgnore; }
  void SetIgnore(bool Value) { FIgnore = Value; }
  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }

protected:
  QString GetDisplayName() const override { return FName; }

private:
  bool FIgnore = false;
  QString FName;
};

class TMisprints : public TCollection {
  Q_OBJECT
public:
  explicit TMisprints(QObject *parent = nullptr);
  TMisprint *Add() { return static_cast<TMisprint *>(TCollection::Add()); }
  TMisprint *Insert(int Index) override {
    return static_cast<TMisprint *>(TCollection::Insert(Index));
  }
  TMisprint *GetItems(int Index) const { return static_cast<TMisprint *>(Items(Index)); }
  void SetItems(int Index, TMisprint *Value);
  // The first misprint of exactly that name (letter case counts); -1 when none.
  int IndexOf(const QString &Name) const;
};

class TSubstitution : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(TMisprints *Misprints READ Misprints WRITE SetMisprints)
  Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
  explicit TSubstitution(TCollection *Collection = nullptr);
  void Assign(TPersistent *Source) override;

  // Without misprints the word is only known to be correct.
  TMisprints *Misprints() const { return FMisprints; }
  void SetMisprints(TMisprints *Value) { FMisprints->Assign(Value); }
  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }

protected:
  QString GetDisplayName() const override { return FName; }

private:
  TMisprints *FMisprints;
  QString FName;
};

class TSubstitutions : public TCollection {
  Q_OBJECT
public:
  explicit TSubstitutions(QObject *parent = nullptr);
  TSubstitution *Add() { return static_cast<TSubstitution *>(TCollection::Add()); }
  TSubstitution *Insert(int Index) override {
    return static_cast<TSubstitution *>(TCollection::Insert(Index));
  }
  TSubstitution *GetItems(int Index) const { return static_cast<TSubstitution *>(Items(Index)); }
  void SetItems(int Index, TSubstitution *Value);
  // The first substitution of that name, letter case ignored; -1 when none.
  int IndexOf(const QString &Name) const;
  // Imports the built-in dictionary when the application key exists and
  // holds no auto-correction key yet, then reads the substitution names.
  virtual void Init();
  // Reads the names of the stored substitutions (their misprints arrive with
  // the next load of the settings).
  void Load();
};

class TEditorAutoCorrection : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TSubstitutions *Substitutions READ Substitutions WRITE SetSubstitutions)
  Q_PROPERTY(bool IgnoreCase READ IgnoreCase WRITE SetIgnoreCase)
  Q_PROPERTY(bool CaseConsistancy READ CaseConsistancy WRITE SetCaseConsistancy)
  Q_PROPERTY(bool MaintainCase READ MaintainCase WRITE SetMaintainCase)
  Q_PROPERTY(EditorAutoCorrectionTypes::TSpellCheckingMode Mode READ Mode WRITE SetMode)
  Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
public:
  explicit TEditorAutoCorrection(QObject *parent = nullptr);

  void Init();
  void Assign(TPersistent *Source) override;
  // The replace list of the auto-replace component: "misprint separator
  // word" per misprint in use, the bare word of a substitution without
  // misprints; sorted when the list can sort.
  void FillList(TStrings *List) const;
  void Clear() { FSubstitutions->Clear(); }
  int Count() const { return FSubstitutions->Count(); }
  // nullptr / nothing for an index out of range.
  TSubstitution *GetSubstitution(int I) const;
  void SetSubstitution(int I, TSubstitution *Value);

  TSubstitutions *Substitutions() const { return FSubstitutions; }
  void SetSubstitutions(TSubstitutions *Value) { FSubstitutions->Assign(Value); }
  bool IgnoreCase() const { return FIgnoreCase; }
  void SetIgnoreCase(bool Value) { FIgnoreCase = Value; }
  bool CaseConsistancy() const { return FCaseConsistancy; }
  void SetCaseConsistancy(bool Value) { FCaseConsistancy = Value; }
  bool MaintainCase() const { return FMaintainCase; }
  void SetMaintainCase(bool Value) { FMaintainCase = Value; }
  TSpellCheckingMode Mode() const { return FMode; }
  void SetMode(TSpellCheckingMode Value) { FMode = Value; }
  QString Separator() const { return FSeparator; }
  void SetSeparator(const QString &Value) { FSeparator = Value; }

private:
  TSubstitutions *FSubstitutions;
  bool FMaintainCase = true;
  bool FCaseConsistancy = false;
  bool FIgnoreCase = true;
  TSpellCheckingMode FMode = scmdHighlight;
  QString FSeparator = QStringLiteral("=");
};

// The application key the editor settings live under
// ("\Software\Vantix\Tessaly"), from the application constants; empty
// without them.
QString EditorSettingsAppKeyPath();
// The auto-correction key below it.
QString EditorAutoCorrectionKeyPath();
