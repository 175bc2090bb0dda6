#pragma once

#include "exportlib/core/Outfeed4.h"
#include "platform/rtl/Graphics.h"

#include <memory>
#include <vector>

using Outfeed4Enums::TUsingCSS;
using enum Outfeed4Enums::TUsingCSS;
using Outfeed4Enums::THTMLTemplate;
using enum Outfeed4Enums::THTMLTemplate;

// The display names of the templates, in their order.
QString HTMLTemplateName(THTMLTemplate value);

// Page colours and the text font.
class THTMLOptions : public QObject {
  Q_OBJECT
public:
  explicit THTMLOptions(QObject *parent = nullptr);
  void Assign(const THTMLOptions &source);

  TColor BackgroundColor = Graphics::clWhite;
  QString BackgroundFileName;
  TColor VLinkColor = Graphics::clBlack;
  TColor LinkColor = Graphics::clBlack;
  TColor ALinkColor = Graphics::clBlack;
  TFont *TextFont;
  QStringList AdvancedAttributes;
  // Members leave the matching font line out of the style sheet.
  bool DefaultFontName = false;
  bool DefaultFontSize = true;
};

// Table attributes and colours.
class TTableOptions : public QObject {
  Q_OBJECT
public:
  explicit TTableOptions(QObject *parent = nullptr) : QObject(parent) {}
  void Assign(const TTableOptions &source);

  int CellPadding = 4;
  int CellSpacing = 1;
  int Border = 1;
  QStringList AdvancedAttributes;
  TColor OddRowBgColor = Graphics::clWhite;
  TColor HeadersRowFontColor = Graphics::clBlack;
  TColor TableFontColor = Graphics::clBlack;
  TColor TableBgColor = Graphics::clWhite; // the even rows
  TColor HeadersRowBgColor = Graphics::clWhite;
  TColor BorderColor = Graphics::clWhite;
  QString BackgroundFileName;
};

// The links between the page files of a split export.
class TOutfeedHTMLNavigation : public QObject {
  Q_OBJECT
public:
  explicit TOutfeedHTMLNavigation(QObject *parent = nullptr) : QObject(parent) {}
  void Assign(const TOutfeedHTMLNavigation &source);

  QString IndexLinkTemplate;
  bool OnBottom = true;
  bool OnTop = true;
  QString IndexLinkTitle = QStringLiteral("Index");
  QString FirstLinkTitle = QStringLiteral("First");
  QString PriorLinkTitle = QStringLiteral("Prior");
  QString NextLinkTitle = QStringLiteral("Next");
  QString LastLinkTitle = QStringLiteral("Last");
};

// Writes the rows as an HTML page with one table styled by a style sheet,
// optionally split into numbered page files with navigation between them and
// an index page. Texts are escaped for HTML, the head declares the encoding
// the bytes are in, and the navigation is put into the page files at byte
// positions, so any text in any encoding comes back as it was.
class TOutfeed4HTML : public TOutfeed4FormatText {
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
  Q_PROPERTY(QStringList ColumnsAlign READ ColumnsAlign WRITE SetColumnsAlign)
public:
  explicit TOutfeed4HTML(QObject *AOwner = nullptr);
  ~TOutfeed4HTML() override;

  TUsingCSS UsingCSS() const { return FUsingCSS; }
  void SetUsingCSS(TUsingCSS value) { FUsingCSS = value; }
  const QString &CSSFileName() const { return FCSSFileName; }
  void SetCSSFileName(const QString &value) { FCSSFileName = value; }
  bool OverwriteCSSFile() const { return FOverwriteCSSFile; }
  void SetOverwriteCSSFile(bool value) { FOverwriteCSSFile = value; }
  THTMLOptions *HTMLOptions() const { return FHTMLOptions; }
  TTableOptions *TableOptions() const { return FTableOptions; }
  TOutfeedHTMLNavigation *Navigation() const { return FNavigation; }
  THTMLTemplate HTMLTemplate() const { return FHTMLTemplate; }
  void SetHTMLTemplate(THTMLTemplate value);
  int MaxRecords() const { return FMaxRecords; }
  void SetMaxRecords(int value) { FMaxRecords = value < 0 ? 0 : value; }
  bool GenerateIndex() const { return FGenerateIndex; }
  void SetGenerateIndex(bool value) { FGenerateIndex = value; }
  bool BoolAsCheckBox() const { return FBoolAsCheckBox; }
  void SetBoolAsCheckBox(bool value) { FBoolAsCheckBox = value; }
  bool InterpretTags() const { return FInterpretTags; }
  void SetInterpretTags(bool value) { FInterpretTags = value; }
  // Colour templates (".htf"): the page and table colours and the text
  // font. Saving raises when the file cannot be written; loading reads
  // every key with the current value as default, and a file without either
  // section raises and changes nothing. HTMLTemplate stays as it is.
  void SaveTemplateToFile(const QString &FileName) const;
  void LoadTemplateFromFile(const QString &FileName);
  // The page files the last run wrote (empty when it wrote one file).
  const QStringList &PageFiles() const { return FPageFiles; }
  // The style sheet of the current run, one rule line per item.
  const QStringList &CSS() const { return FCSS; }

  void Execute() override;
  std::unique_ptr<TOutfeedWriter> CreateWriter(TStream *stream) override;
  void BeginExport() override;
  void WriteCaptionRow() override {}
  void WriteDataRow() override;
  QString GetColData(const QString &value, TOutfeedColumn *column) override;
  void AfterExportRows() override;
  void EndExport() override;
  QString NormalString(const QString &S) override;
  QByteArray GetSpecialChars() override { return QByteArray("\"&<>"); }

protected:
  QString GetShownFileName() override;
  QString GetPrintedFileName() override { return GetShownFileName(); }

private:
  struct PageLinks {
    QString file;
    qint64 top = -1;
    qint64 bottom = -1;
  };
  bool Splitting() const { return FMaxRecords > 0 && FFileOutput; }
  QString Charset() const;
  void BuildCSS();
  void WriteHead();
  void WriteStyle(bool forIndex);
  void StartPage();
  void ClosePage();
  void WriteIndex();
  void InsertNavigation();
  QByteArray NavigationBlock(int page, bool bottom) const;

  bool FBoolAsCheckBox = false;
  bool FGenerateIndex = false;
  int FMaxRecords = 0;
  TOutfeedHTMLNavigation *FNavigation;
  QString FCSSFileName;
  THTMLOptions *FHTMLOptions;
  THTMLTemplate FHTMLTemplate = htCustom;
  TTableOptions *FTableOptions;
  TUsingCSS FUsingCSS = usInternal;
  QStringList FCSS;
  bool FUseBorderColor = false;
  bool FOverwriteCSSFile = true;
  bool FInterpretTags = true;
  bool FFileOutput = false;
  bool FPageOpen = false;
  int FWrittenRows = 0;
  int FCellColumn = 0;
  TStream *FMainStream = nullptr;
  std::unique_ptr<TStream> FPageStream;
  std::vector<PageLinks> FPages;
  QStringList FPageFiles;
};

class TQHTMLWriter : public TOutfeedWriter {
public:
  using TOutfeedWriter::TOutfeedWriter;
  QString AlignToStr(TOutfeedColAlign value) override;
};
