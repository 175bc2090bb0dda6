#pragma once

#include "platform/rtl/Classes.h"

#include <QString>
#include <QStringList>

// Small option groups of the application settings tree, stored and loaded
// by their published properties; each has Init (the defaults) and Assign
// (the options dialog edits a copy and assigns it back).

// Facts of the screen and fonts that only window code can know; it sets
// them at start. The defaults fit a screen of 96 pixels per inch.
void SetFontScalePixelsPerInch(int Value);
int FontScalePixelsPerInch();
void SetInstalledFontFamilies(const QStringList &Families);
QStringList InstalledFontFamilies();

class TAppFonts : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString SysFontName READ SysFontName WRITE SetSysFontName)
  Q_PROPERTY(int SysFontSize READ SysFontSize WRITE SetSysFontSize)
  Q_PROPERTY(QString GridFontName READ GridFontName WRITE SetGridFontName)
  Q_PROPERTY(int GridFontSize READ GridFontSize WRITE SetGridFontSize)
public:
  explicit TAppFonts(QObject *parent = nullptr);

  void Init();
  void Assign(TPersistent *Source) override;
  // -((ASize * 96 / 72) * PPI / 96), each step a rounded multiply-divide;
  // negative: the font is chosen by character height.
  static int CalcScaledHeightFromSize(int ASize);
  int SysFontHeight() const { return CalcScaledHeightFromSize(FSysFontSize); }
  int GridFontHeight() const { return CalcScaledHeightFromSize(FGridFontSize); }

  QString SysFontName() const { return FSysFontName; }
  void SetSysFontName(const QString &Value) { FSysFontName = Value; }
  int SysFontSize() const { return FSysFontSize; }
  void SetSysFontSize(int Value) { FSysFontSize = Value; }
  QString GridFontName() const { return FGridFontName; }
  void SetGridFontName(const QString &Value) { FGridFontName = Value; }
  int GridFontSize() const { return FGridFontSize; }
  void SetGridFontSize(int Value) { FGridFontSize = Value; }

private:
  QString FSysFontName;
  int FSysFontSize = 8;
  QString FGridFontName;
  int FGridFontSize = 8;
};

class TAppLanguage : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
public:
  explicit TAppLanguage(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
  void Assign(TPersistent *Source) override;

  QString Name() const { return FLanguageName; }
  void SetName(const QString &Value) { FLanguageName = Value; }
  QString FileName() const { return FLanguageFile; }
  void SetFileName(const QString &Value) { FLanguageFile = Value; }
  QString Translator() const { return FTranslator; }
  void SetTranslator(const QString &Value) { FTranslator = Value; }

private:
  QString FLanguageName;
  QString FLanguageFile;
  QString FTranslator;
};

class TAppLanguages : public TCollection {
  Q_OBJECT
public:
  explicit TAppLanguages(QObject *parent = nullptr);
  TAppLanguage *Add() { return static_cast<TAppLanguage *>(TCollection::Add()); }
  TAppLanguage *Insert(int Index) override {
    return static_cast<TAppLanguage *>(TCollection::Insert(Index));
  }
  TAppLanguage *GetItems(int Index) const { return static_cast<TAppLanguage *>(Items(Index)); }
  void SetItems(int Index, TAppLanguage *Value);
  int IndexOf(const QString &FileName) const;
  int IndexOfLangName(const QString &AName) const;
};

class TAppLocalization : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int ActiveLanguage READ ActiveLanguage WRITE SetActiveLanguage)
  Q_PROPERTY(TAppLanguages *Languages READ Languages WRITE SetLanguages)
  Q_PROPERTY(QString DefaultDir READ DefaultDir WRITE SetDefaultDir)
  Q_PROPERTY(bool AutoScanLangs READ AutoScanLangs WRITE SetAutoScanLangs)
public:
  explicit TAppLocalization(QObject *parent = nullptr);

  void Init();
  // Adds every "*.lng" file of DefaultDir whose path is not yet listed.
  void InitList(bool ClearList);
  // "Translator" of the active language's file; empty when there is none.
  QString GetLocalizatorName() const;
  void Assign(TPersistent *Source) override;

  int ActiveLanguage() const { return FActiveLanguage; }
  void SetActiveLanguage(int Value) { FActiveLanguage = Value; }
  TAppLanguages *Languages() const { return FLanguages; }
  void SetLanguages(TAppLanguages *Value) { FLanguages->Assign(Value); }
  QString DefaultDir() const { return FDefaultDir; }
  // A folder separator is appended when missing.
  void SetDefaultDir(const QString &Value);
  bool AutoScanLangs() const { return FAutoScanLangs; }
  void SetAutoScanLangs(bool Value) { FAutoScanLangs = Value; }

private:
  int FActiveLanguage = -1;
  TAppLanguages *FLanguages;
  QString FDefaultDir;
  bool FAutoScanLangs = true;
};

class TKeyTemplate : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(bool OldStyle READ OldStyle WRITE SetOldStyle)
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString Value READ Value WRITE SetValue)
public:
  explicit TKeyTemplate(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
  void Assign(TPersistent *Source) override;

  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  bool OldStyle() const { return FOldStyle; }
  void SetOldStyle(bool Value) { FOldStyle = Value; }
  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  QString Value() const { return FValue; }
  void SetValue(const QString &Value) { FValue = Value; }

private:
  bool FActive = false;
  bool FOldStyle = true;
  QString FName;
  QString FValue;
};

// The REGEDIT4 text of the default key templates for the given application
// key path ("\Software\Vantix\..."), as the program carries it.
QByteArray KeyTemplatesResource(const QString &AppKeyPath);

class TKeyTemplates : public TCollection {
  Q_OBJECT
  Q_PROPERTY(int TemplateCase READ TemplateCase WRITE SetTemplateCase)
public:
  explicit TKeyTemplates(QObject *parent = nullptr);

  TKeyTemplate *Add() { return static_cast<TKeyTemplate *>(TCollection::Add()); }
  TKeyTemplate *Insert(int Index) override {
    return static_cast<TKeyTemplate *>(TCollection::Insert(Index));
  }
  TKeyTemplate *GetItems(int Index) const { return static_cast<TKeyTemplate *>(Items(Index)); }
  void SetItems(int Index, TKeyTemplate *Value);
  int IndexOf(const QString &Name) const;

  // Writes the default templates into the registry when their key is missing.
  virtual void Init();
  // Deletes the templates' key; Init then restores the defaults.
  void Reset();
  void Assign(TPersistent *Source) override;

  int TemplateCase() const { return FTemplateCase; }
  void SetTemplateCase(int Value) { FTemplateCase = Value; }
  // "\Software\Vantix\<application>\KeyTemplates"; empty without the
  // application constants.
  static QString RegistryKeyPath();

private:
  int FTemplateCase = 0;
};

class TExtTool : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString ProgramFile READ ProgramFile WRITE SetProgramFile)
  Q_PROPERTY(QString Params READ Params WRITE SetParams)
  Q_PROPERTY(QString WorkDir READ WorkDir WRITE SetWorkDir)
  Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
public:
  explicit TExtTool(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
  void Assign(TPersistent *Source) override;

  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  QString ProgramFile() const { return FProgramFile; }
  void SetProgramFile(const QString &Value) { FProgramFile = Value; }
  QString Params() const { return FParams; }
  void SetParams(const QString &Value) { FParams = Value; }
  QString WorkDir() const { return FWorkDir; }
  void SetWorkDir(const QString &Value) { FWorkDir = Value; }
  int ShortCut() const { return FShortCut; }
  void SetShortCut(int Value) { FShortCut = quint16(Value); }

private:
  QString FProgramFile;
  QString FWorkDir;
  QString FName;
  QString FParams;
  quint16 FShortCut = 0;
};

class TExtTools : public TCollection {
  Q_OBJECT
public:
  explicit TExtTools(QObject *parent = nullptr);
  TExtTool *Add() { return static_cast<TExtTool *>(TCollection::Add()); }
  TExtTool *Insert(int Index) override {
    return static_cast<TExtTool *>(TCollection::Insert(Index));
  }
  TExtTool *GetItems(int Index) const { return static_cast<TExtTool *>(Items(Index)); }
  void SetItems(int Index, TExtTool *Value);
};

class TExternalTools : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TExtTools *Items READ Items WRITE SetItems)
public:
  explicit TExternalTools(QObject *parent = nullptr);
  void Init() {}
  void Assign(TPersistent *Source) override;
  TExtTools *Items() const { return FItems; }
  void SetItems(TExtTools *Value) { FItems->Assign(Value); }

private:
  TExtTools *FItems;
};

class TPluginTools : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString ActivePluginName READ ActivePluginName WRITE SetActivePluginName)
public:
  explicit TPluginTools(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init() { FActivePluginName.clear(); }
  void Assign(TPersistent *Source) override;
  QString ActivePluginName() const { return FActivePluginName; }
  void SetActivePluginName(const QString &Value) { FActivePluginName = Value; }

private:
  QString FActivePluginName;
};

// The entries toolbars and popup menus are built from: actions (their
// caption is the object's "text" property) and sub-menus, each possibly
// starting a group.
class TVantixActionList {
public:
  TVantixActionList();
  ~TVantixActionList();

  int AddAction(QObject *AAction, bool ABeginGroup);
  int AddSubMenu(const QString &Caption, bool ABeginGroup);
  void SetSubMenu(int Index, QObject *Value);
  // The attached sub-menu object; nullptr for an action entry.
  QObject *GetSubMenu(int Index) const;
  // The entry's action; nullptr when none; a sub-menu entry with an object
  // raises EInvalidOperation.
  QObject *GetActions(int Index) const;
  bool GetBeginGroup(int Index) const;
  bool GetIsSubMenu(int Index) const;
  QString GetCaption(int Index) const;
  int Count() const;

private:
  TStringList *FList;
};

// True at the first published property of A whose value differs from the
// same property of B (enumerations and sets compared as text; object
// properties skipped).
bool PublishedPropsDiffer(const QObject *A, const QObject *B);
