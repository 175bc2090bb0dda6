#pragma once

// Settings classes with every stored property kind, shared by the storage tests.

#include "foundation/storage/MovableCollection.h"
#include "foundation/storage/StoringComponent.h"
#include "foundation/storage/StoringPersistent.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/TypInfo.h"

#include <QVariant>

class TGridOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int RowHeight READ RowHeight WRITE SetRowHeight)
  Q_PROPERTY(bool ShowLines READ ShowLines WRITE SetShowLines)
  Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
public:
  using TPersistent::TPersistent;
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int v) { FRowHeight = v; }
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool v) { FShowLines = v; }
  QString FontName() const { return FFontName; }
  void SetFontName(const QString &v) { FFontName = v; }

private:
  int FRowHeight = 18;
  bool FShowLines = true;
  QString FFontName = QStringLiteral("Sans");
};

class TColumnItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
  using TCollectionItem::TCollectionItem;
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &v) { FCaption = v; }
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }

private:
  QString FCaption;
  int FWidth = 64;
};

class TColumns : public TMovableCollection {
  Q_OBJECT
  Q_PROPERTY(int Version READ Version WRITE SetVersion)
public:
  explicit TColumns(QObject *parent = nullptr)
      : TMovableCollection(CollectionItemClassOf<TColumnItem>(), parent) {}
  TColumnItem *Item(int i) const { return static_cast<TColumnItem *>(Items(i)); }
  TColumnItem *AddColumn(const QString &caption, int width) {
    auto *c = static_cast<TColumnItem *>(Add());
    c->SetCaption(caption);
    c->SetWidth(width);
    return c;
  }
  int Version() const { return FVersion; }
  void SetVersion(int v) { FVersion = v; }

private:
  int FVersion = 1;
};

class TTestSettings : public TUniStoringPersistent {
  Q_OBJECT
public:
  enum TViewMode { vmList, vmGrid, vmTree };
  Q_ENUM(TViewMode)
  enum TOption { opAutoSave = 1, opConfirm = 2, opSound = 4, opColor = 8 };
  Q_DECLARE_FLAGS(TOptions, TOption)
  Q_FLAG(TOptions)

private:
  Q_PROPERTY(int Count READ Count WRITE SetCount)
  Q_PROPERTY(char Letter READ Letter WRITE SetLetter)
  Q_PROPERTY(QChar WideLetter READ WideLetter WRITE SetWideLetter)
  Q_PROPERTY(TViewMode Mode READ Mode WRITE SetMode)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
  Q_PROPERTY(float Scale READ Scale WRITE SetScale)
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(WideString WideName READ WideName WRITE SetWideName)
  Q_PROPERTY(QByteArray AnsiName READ AnsiName WRITE SetAnsiName)
  Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(TGridOptions *Grid READ Grid)
  Q_PROPERTY(TStringList *History READ History)
  Q_PROPERTY(TColumns *Columns READ Columns)
  Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
  Q_PROPERTY(TGridOptions *Spare READ Spare)
  Q_PROPERTY(QVariant Extra READ Extra WRITE SetExtra)

public:
  explicit TTestSettings(QObject *parent = nullptr)
      : TUniStoringPersistent(parent), FGrid(new TGridOptions(this)),
        FHistory(new TStringList(this)), FColumns(new TColumns(this)) {}

  int Count() const { return FCount; }
  void SetCount(int v) { FCount = v; }
  char Letter() const { return FLetter; }
  void SetLetter(char v) { FLetter = v; }
  QChar WideLetter() const { return FWideLetter; }
  void SetWideLetter(QChar v) { FWideLetter = v; }
  TViewMode Mode() const { return FMode; }
  void SetMode(TViewMode v) { FMode = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  float Scale() const { return FScale; }
  void SetScale(float v) { FScale = v; }
  QString Name() const { return FName; }
  void SetName(const QString &v) { FName = v; }
  WideString WideName() const { return FWideName; }
  void SetWideName(const WideString &v) { FWideName = v; }
  QByteArray AnsiName() const { return FAnsiName; }
  void SetAnsiName(const QByteArray &v) { FAnsiName = v; }
  TOptions Options() const { return FOptions; }
  void SetOptions(TOptions v) { FOptions = v; }
  TGridOptions *Grid() const { return FGrid; }
  TStringList *History() const { return FHistory; }
  TColumns *Columns() const { return FColumns; }
  qint64 Big() const { return FBig; }
  void SetBig(qint64 v) { FBig = v; }
  TGridOptions *Spare() const { return nullptr; }
  QVariant Extra() const { return FExtra; }
  void SetExtra(const QVariant &v) { FExtra = v; }

  // Every stored kind set away from its default.
  void FillWithValues() {
    FCount = -42;
    FLetter = 'Q';
    FWideLetter = QChar(0x03A9);
    FMode = vmTree;
    FEnabled = false;
    FRatio = 1.0 / 3;
    FScale = 0.3f;
    FName = QStringLiteral("Main \"server\", ü");
    FWideName = WideString(QStringLiteral("Ελληνικά 漢字"));
    FAnsiName = QByteArray("plain");
    FOptions = TOptions(opConfirm | opColor);
    FGrid->SetRowHeight(25);
    FGrid->SetShowLines(false);
    FGrid->SetFontName(QStringLiteral("Mono"));
    FHistory->SetStrings(
        {QStringLiteral("SELECT 1"), QStringLiteral("a,b"), QString(), QStringLiteral("\"q\"")});
    FColumns->SetVersion(3);
    FColumns->Clear();
    FColumns->AddColumn(QStringLiteral("Id"), 40);
    FColumns->AddColumn(QStringLiteral("Name"), 200);
    FColumns->AddColumn(QStringLiteral("Note"), 120);
    FBig = 1234567890123;
    FExtra = QStringLiteral("extra");
  }

private:
  int FCount = 7;
  char FLetter = 'a';
  QChar FWideLetter = QLatin1Char('w');
  TViewMode FMode = vmList;
  bool FEnabled = true;
  double FRatio = 2.5;
  float FScale = 1.0f;
  QString FName = QStringLiteral("default");
  WideString FWideName;
  QByteArray FAnsiName;
  TOptions FOptions = TOptions(opAutoSave);
  TGridOptions *FGrid;
  TStringList *FHistory;
  TColumns *FColumns;
  qint64 FBig = 5;
  QVariant FExtra;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TTestSettings::TOptions)

// The repository-like storing component.
class TTestStoringComponent : public TRegStoringComponent {
  Q_OBJECT
  Q_PROPERTY(int Level READ Level WRITE SetLevel)
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
  using TRegStoringComponent::TRegStoringComponent;
  int Level() const { return FLevel; }
  void SetLevel(int v) {
    FLevel = v;
    SeenLoading = Loading();
  }
  QString Title() const { return FTitle; }
  void SetTitle(const QString &v) { FTitle = v; }
  bool SeenLoading = false;

private:
  int FLevel = 1;
  QString FTitle;
};

// A settings object kept only in the registry.
class TRegSettings : public TRegStoringPersistent {
  Q_OBJECT
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
  using TRegStoringPersistent::TRegStoringPersistent;
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &v) { FCaption = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }

private:
  int FWidth = 100;
  QString FCaption = QStringLiteral("c");
  bool FVisible = false;
};
