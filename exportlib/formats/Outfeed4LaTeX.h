#pragma once

#include "exportlib/core/Outfeed4.h"

enum TLaTeXDocStyle : uint8_t { dsArticle, dsBook };
enum TLaTeXVersion : uint8_t { LaTeX209, LaTeX2e };

// The document settings of a LaTeX export.
class TLaTeXOptions : public QObject {
  Q_OBJECT
  Q_PROPERTY(TLaTeXDocStyle DocumentStyle READ DocumentStyle WRITE SetDocumentStyle)
  Q_PROPERTY(QString DocumentParams READ DocumentParams WRITE SetDocumentParams)
  Q_PROPERTY(TLaTeXVersion LaTeXVersion READ LaTeXVersion WRITE SetLaTeXVersion)
  Q_PROPERTY(QString Languages READ Languages WRITE SetLanguages)
  Q_PROPERTY(int CodePage READ CodePage WRITE SetCodePage)
public:
  explicit TLaTeXOptions(QObject *parent = nullptr);
  void Assign(const TLaTeXOptions &source);

  TLaTeXDocStyle DocumentStyle() const { return FDocumentStyle; }
  void SetDocumentStyle(TLaTeXDocStyle value) { FDocumentStyle = value; }
  const QString &DocumentParams() const { return FDocumentParams; }
  void SetDocumentParams(const QString &value) { FDocumentParams = value; }
  TLaTeXVersion LaTeXVersion() const { return FLaTeXVersion; }
  void SetLaTeXVersion(TLaTeXVersion value) { FLaTeXVersion = value; }
  const QString &Languages() const { return FLanguages; }
  void SetLanguages(const QString &value) { FLanguages = value; }
  int CodePage() const { return FCodePage; }
  // 0 or less means the system's ANSI code page.
  void SetCodePage(int value);

private:
  TLaTeXDocStyle FDocumentStyle = dsArticle;
  QString FDocumentParams = QStringLiteral("a4paper");
  TLaTeXVersion FLaTeXVersion = LaTeX2e;
  QString FLanguages = QStringLiteral("english");
  int FCodePage = 0;
};

// Writes the rows as a LaTeX document with one ruled tabular environment.
// Captions and values are escaped for text mode, so any text compiles and
// prints as it is; header, footer and preamble lines are LaTeX of the user's
// and go out unchanged. The input encoding the preamble declares is the one
// the file is written in.
class TOutfeed4LaTeX : public TOutfeed4FormatText {
  Q_OBJECT
  Q_PROPERTY(TLaTeXOptions *Options READ Options WRITE SetOptions)
  Q_PROPERTY(QStringList Preambula READ Preambula WRITE SetPreambula)
public:
  explicit TOutfeed4LaTeX(QObject *AOwner = nullptr);

  TLaTeXOptions *Options() const { return FOptions; }
  void SetOptions(TLaTeXOptions *value) {
    if (value)
      FOptions->Assign(*value);
  }
  const QStringList &Preambula() const { return FPreambula; }
  void SetPreambula(const QStringList &value) { FPreambula = value; }

  std::unique_ptr<TOutfeedWriter> CreateWriter(TStream *stream) override;
  void BeginExport() override;
  QString GetColCaption(int index) override;
  QString GetCaptionRow() override;
  void WriteCaptionRow() override;
  QString GetColData(const QString &value, TOutfeedColumn *column) override;
  QString GetDataRow() override;
  void WriteDataRow() override;
  void EndExport() override;
  void Abort() override;
  QString NormalString(const QString &S) override;
  QByteArray GetSpecialChars() override { return QByteArray("#$%&\\^_{}~"); }

private:
  void CloseDocument();
  bool FTableOpen = false;
  TLaTeXOptions *FOptions;
  QStringList FPreambula;
};

class TQLaTeXWriter : public TOutfeedWriter {
public:
  using TOutfeedWriter::TOutfeedWriter;
  void WriteText(const QString &S) override;
  void BeginEnv(const QString &environment, const QString &parameters = QString());
  void EndEnv(const QString &environment);
  void HLine();
  void NewLine();
  void UsePackage(const QString &package, const QString &options);
};
