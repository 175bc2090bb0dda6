#include "exportlib/formats/Outfeed4RTF.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "platform/rtl/Streams.h"

#include <QFile>

using namespace Outfeed4Common;

namespace {

// Twips per screen pixel and the pixel width of "X" in a font: about two
// thirds of its size at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
int XWidthPixels(const TrtfStyle &style) {
  return qMax(1, qRound(style.FontSize * 96.0 / 72.0 * 0.667));
}

QString AlignmentText(TrtfTextAlignment value) {
  switch (value) {
  case talRight:
    return QStringLiteral("\\qr");
  case talCenter:
    return QStringLiteral("\\qc");
  case talFill:
    return QStringLiteral("\\qj");
  default:
    return QStringLiteral("\\ql");
  }
}

} // namespace

void TrtfStyle::SaveToIniFile(TQIniFile &file, const QString &section) const {
  file.WriteString(section, QStringLiteral("FontName"), FontName);
  file.WriteInteger(section, QStringLiteral("FontSize"), FontSize);
  file.WriteInteger(section, QStringLiteral("FontColor"), int(FontColor));
  file.WriteBool(section, QStringLiteral("FontBold"), FontStyle & Graphics::fsBold);
  file.WriteBool(section, QStringLiteral("FontItalic"), FontStyle & Graphics::fsItalic);
  file.WriteBool(section, QStringLiteral("FontUnderline"), FontStyle & Graphics::fsUnderline);
  file.WriteBool(section, QStringLiteral("FontStrikeOut"), FontStyle & Graphics::fsStrikeOut);
  file.WriteInteger(section, QStringLiteral("BackgroundColor"), int(BackgroundColor));
  file.WriteInteger(section, QStringLiteral("HighlightColor"), int(HighlightColor));
  file.WriteBool(section, QStringLiteral("AllowHighlight"), AllowHighlight);
  file.WriteBool(section, QStringLiteral("AllowBackground"), AllowBackground);
  file.WriteInteger(section, QStringLiteral("Alignment"), int(Alignment));
}

void TrtfStyle::LoadFromIniFile(TQIniFile &file, const QString &section) {
  *this = TrtfStyle();
  FontName = file.ReadString(section, QStringLiteral("FontName"), FontName);
  FontSize = file.ReadInteger(section, QStringLiteral("FontSize"), FontSize);
  FontColor = TColor(file.ReadInteger(section, QStringLiteral("FontColor"), int(FontColor)));
  const struct {
    const char *key;
    Graphics::TFontStyle style;
  } styles[] = {{"FontBold", Graphics::fsBold},
                {"FontItalic", Graphics::fsItalic},
                {"FontUnderline", Graphics::fsUnderline},
                {"FontStrikeOut", Graphics::fsStrikeOut}};
  for (const auto &s : styles)
    FontStyle.setFlag(
        s.style, file.ReadBool(section, QString::fromLatin1(s.key), FontStyle.testFlag(s.style)));
  BackgroundColor =
      TColor(file.ReadInteger(section, QStringLiteral("BackgroundColor"), int(BackgroundColor)));
  HighlightColor =
      TColor(file.ReadInteger(section, QStringLiteral("HighlightColor"), int(HighlightColor)));
  AllowHighlight = file.ReadBool(section, QStringLiteral("AllowHighlight"), AllowHighlight);
  AllowBackground = file.ReadBool(section, QStringLiteral("AllowBackground"), AllowBackground);
  const int alignment = file.ReadInteger(section, QStringLiteral("Alignment"), int(Alignment));
  // an ordinal out of range keeps the default
  if (alignment >= talLeft && alignment <= talFill)
    Alignment = TrtfTextAlignment(alignment);
}

void SaveRtfStylesToIniFile(const std::vector<TrtfStyle> &styles, TQIniFile &file,
                            const QString &prefix) {
  for (size_t i = 0; i < styles.size(); ++i)
    styles[i].SaveToIniFile(file, prefix + QString::number(i));
}

std::vector<TrtfStyle> LoadRtfStylesFromIniFile(TQIniFile &file, const QString &prefix) {
  std::vector<TrtfStyle> styles;
  for (const QString &section : file.ReadSections())
    if (section.startsWith(prefix, Qt::CaseInsensitive)) {
      styles.emplace_back();
      styles.back().LoadFromIniFile(file, section);
    }
  return styles;
}

TRTFOptions::TRTFOptions() {
  CaptionStyle.FontStyle = Graphics::fsBold;
  CaptionStyle.Alignment = talCenter;
}

void TQRTFWriter::WriteText(const QString &S) {
  WriteBytes(S.toLatin1());
}

QString TQRTFWriter::AlignToStr(TOutfeedColAlign value) {
  switch (value) {
  case ecaLeft:
    return QStringLiteral("\\ql");
  case ecaCenter:
    return QStringLiteral("\\qc");
  case ecaRight:
    return QStringLiteral("\\qr");
  }
  return QString();
}

TOutfeed4RTF::TOutfeed4RTF(QObject *AOwner) : TOutfeed4FormatText(AOwner) {}

TOutfeed4RTF::~TOutfeed4RTF() {
  DropBody();
}

std::unique_ptr<TOutfeedWriter> TOutfeed4RTF::CreateWriter(TStream *stream) {
  FMainStream = stream;
  return std::make_unique<TQRTFWriter>(this, stream);
}

TQRTFWriter *TOutfeed4RTF::Writer() const {
  return static_cast<TQRTFWriter *>(GetWriter());
}

QString TOutfeed4RTF::EscapeText(const QString &S) {
  QString out;
  out.reserve(S.size() * 7);
  for (qsizetype i = 0; i < S.size(); ++i) {
    const char16_t u = S[i].unicode();
    if (u == '\r' || u == '\n') {
      if (u == '\r' && i + 1 < S.size() && S[i + 1] == u'\n')
        ++i;
      out += QStringLiteral("\\par ");
    } else if (u == '\\') {
      out += QStringLiteral("\\\\");
    } else {
      // \u takes a signed 16-bit number; digits written in place (this
      // runs for every character of a document).
      int n = u > 32767 ? int(u) - 65536 : int(u);
      char16_t digits[8];
      int k = 0;
      const bool negative = n < 0;
      if (negative)
        n = -n;
      do {
        digits[k++] = char16_t(u'0' + n % 10);
        n /= 10;
      } while (n > 0);
      out += u'\\';
      out += u'u';
      if (negative)
        out += u'-';
      while (k > 0)
        out += QChar(digits[--k]);
      out += u'?';
    }
  }
  return out;
}

void TOutfeed4RTF::DropBody() {
  FBody.reset();
  if (!FBodyFile.isEmpty())
    QFile::remove(FBodyFile);
  FBodyFile.clear();
}

QString TOutfeed4RTF::FontText(const TrtfStyle &style) {
  qsizetype index = -1;
  for (qsizetype i = 0; i < FFonts.size() && index < 0; ++i)
    if (FFonts[i].compare(style.FontName, Qt::CaseInsensitive) == 0)
      index = i;
  if (index < 0) {
    index = FFonts.size();
    FFonts += style.FontName;
  }
  return QStringLiteral("\\f%1\\fs%2").arg(index).arg(style.FontSize * 2);
}

QString TOutfeed4RTF::ColorText(TColor color, const char *kind) {
  auto it = std::find(FColors.begin(), FColors.end(), color);
  const qsizetype index = it - FColors.begin();
  if (it == FColors.end())
    FColors.push_back(color);
  return QString::fromLatin1(kind) + QString::number(index);
}

// The highlight (optional), font, colour and font styles of a run of text,
// followed by a blank when there is any.
QString TOutfeed4RTF::StyleRun(const TrtfStyle &style, bool withHighlight) {
  QString run;
  if (withHighlight && style.AllowHighlight)
    run += ColorText(style.HighlightColor, "\\highlight");
  run += FontText(style) + ColorText(style.FontColor, "\\cf");
  if (style.FontStyle & Graphics::fsBold)
    run += QStringLiteral("\\b");
  if (style.FontStyle & Graphics::fsItalic)
    run += QStringLiteral("\\i");
  if (style.FontStyle & Graphics::fsUnderline)
    run += QStringLiteral("\\ul");
  if (style.FontStyle & Graphics::fsStrikeOut)
    run += QStringLiteral("\\strike");
  return run + u' ';
}

void TOutfeed4RTF::WriteBlock(const QStringList &lines, const TrtfStyle &style) {
  TQRTFWriter *w = Writer();
  const QString background =
      style.AllowBackground ? ColorText(style.BackgroundColor, "\\cbpat") + u' ' : QString();
  w->WriteLn(u'{' + AlignmentText(style.Alignment) + background);
  for (const QString &line : lines) {
    w->WriteLn(u'{' + StyleRun(style, true) + EscapeText(line) + u'}');
    w->WriteLn(QStringLiteral("\\par"));
  }
  w->WriteLn(QStringLiteral("}"));
}

void TOutfeed4RTF::BeginExport() {
  TOutfeed4FormatText::BeginExport();
  FFonts = QStringList{FOptions.CaptionStyle.FontName, FOptions.DataStyle.FontName};
  FColors = {Graphics::clBlack};
  DropBody();
  FBodyFile = GetTempFileNameExt(QStringLiteral("rtf"), QStringLiteral(".tmp"));
  if (FBodyFile.isEmpty())
    throw EOutfeedError(QStringLiteral("Cannot create a temporary file."));
  FBody = std::make_unique<TFileStream>(FBodyFile, fmCreate);
  TQRTFWriter *w = Writer();
  w->SetStream(FBody.get());
  w->WriteLn(FontText(FOptions.DataStyle));
  if (FOptions.PageOrientation == poLandscape)
    w->WriteLn(QStringLiteral("\\landscape\r\n\\paperw16838\r\n\\paperh11906"));
  else
    w->WriteLn(QStringLiteral("\\paperw11906\r\n\\paperh16838"));
  TrtfStyle header = FOptions.HeaderStyle;
  if (OnGetHeaderStyle)
    OnGetHeaderStyle(this, header);
  if (!Header().isEmpty())
    WriteBlock(Header(), header);
  w->WriteLn(QStringLiteral("\\par"));
  w->WriteLn(QStringLiteral("\\trowd\\trql\\trgaph0\\trleft36"));
  int boundary = 36;
  const int xWidth = XWidthPixels(FOptions.CaptionStyle);
  for (int i = 0; i < Columns()->Count(); ++i) {
    w->WriteLn(
        QStringLiteral("\\clbrdrl\\brdrth \\clbrdrr\\brdrth \\clbrdrt\\brdrth \\clbrdrb\\brdrth"));
    boundary += xWidth * qMax(1, Columns()->Items(i)->Width()) * kTwipsPerPixel + 10;
    w->WriteLn(QStringLiteral("\\cellx%1").arg(boundary));
  }
  // A run that an OnBeginExport handler aborted ends without EndExport.
  if (Aborted())
    FinishDocument();
}

void TOutfeed4RTF::BeforeExportRows() {
  Writer()->WriteLn(FontText(FOptions.DataStyle));
}

void TOutfeed4RTF::WriteCaptionRow() {
  Writer()->WriteLn(FontText(FOptions.CaptionStyle));
  Writer()->WriteLn(GetCaptionRow() + QStringLiteral("\\row"));
}

QString TOutfeed4RTF::GetColCaption(int index) {
  const QString caption = TOutfeed4FormatText::GetColCaption(index);
  TrtfStyle style = FOptions.CaptionStyle;
  TOutfeedColAlign align = style.Alignment == talRight    ? ecaRight
                           : style.Alignment == talCenter ? ecaCenter
                                                          : ecaLeft;
  const QString name = Columns()->Items(index)->Name();
  for (const QString &entry : FOptions.CaptionAligns) {
    const qsizetype eq = entry.indexOf(u'=');
    if (eq <= 0 || entry.left(eq).compare(name, Qt::CaseInsensitive) != 0 || eq + 1 >= entry.size())
      continue;
    const QChar c = entry[eq + 1].toUpper();
    align = c == u'C' ? ecaCenter : c == u'R' ? ecaRight : ecaLeft;
  }
  if (OnGetCaptionStyle)
    OnGetCaptionStyle(this, index, style);
  const QString background =
      style.AllowBackground ? ColorText(style.BackgroundColor, "\\cbpat") : QString();
  return QStringLiteral("\\pard\\intbl\\li30\\ri30") + background + Writer()->AlignToStr(align) +
         u'{' + StyleRun(style, true) + EscapeText(caption) + QStringLiteral("}\\cell");
}

QString TOutfeed4RTF::GetColData(const QString &value, TOutfeedColumn *column) {
  const QString text = TOutfeed4FormatText::GetColData(value, column);
  int col = 0;
  for (int i = 0; i < Columns()->Count(); ++i)
    if (Columns()->Items(i) == column)
      col = i;
  TrtfStyle style = FOptions.DataStyle;
  if (FOptions.StripType != stNone && !FOptions.StripStyles.empty()) {
    const int n = FOptions.StripType == stCol ? col : RecordCounter();
    style = FOptions.StripStyles[n % FOptions.StripStyles.size()];
  }
  if (OnGetDataStyle)
    OnGetDataStyle(this, SkipRecCount() + RecordCounter(), style, col);
  QString cell = QStringLiteral("\\pard\\intbl\\li30\\ri30");
  if (style.AllowBackground)
    cell += ColorText(style.BackgroundColor, "\\cbpat");
  if (style.AllowHighlight)
    cell += ColorText(style.HighlightColor, "\\highlight");
  cell += Writer()->AlignToStr(column ? column->ColAlign() : ecaLeft);
  return cell + u'{' + StyleRun(style, false) + EscapeText(text) + QStringLiteral("}\\cell");
}

void TOutfeed4RTF::WriteDataRow() {
  Writer()->WriteLn(GetDataRow() + QStringLiteral("\\row"));
}

void TOutfeed4RTF::EndExport() {
  FinishDocument();
  TOutfeed4FormatText::EndExport();
}

void TOutfeed4RTF::FinishDocument() {
  if (!FBody)
    return;
  TQRTFWriter *w = Writer();
  w->WriteLn(QStringLiteral("\\pard"));
  TrtfStyle footer = FOptions.FooterStyle;
  if (OnGetFooterStyle)
    OnGetFooterStyle(this, footer);
  if (!Footer().isEmpty()) {
    w->WriteLn(QStringLiteral("\\par"));
    WriteBlock(Footer(), footer);
  }
  w->Write(QStringLiteral("}"));
  // The head with the tables as they ended up, then the body behind it.
  w->SetStream(FMainStream);
  QString head = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720\r\n{\\fonttbl");
  for (qsizetype i = 0; i < FFonts.size(); ++i) {
    // A font name is plain text up to its ";": only what would end it or
    // start a group or control word is escaped.
    QString name;
    for (QChar c : FFonts[i]) {
      const char16_t u = c.unicode();
      if (u >= 0x20 && u < 0x7F && u != '{' && u != '}' && u != '\\' && u != ';')
        name += c;
      else if (u != ';')
        name += EscapeText(QString(c));
    }
    head += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(name);
  }
  head += QStringLiteral("}\r\n{\\colortbl");
  for (TColor c : FColors)
    head += QStringLiteral("\\red%1\\green%2\\blue%3;")
                .arg(c & 0xFF)
                .arg((c >> 8) & 0xFF)
                .arg((c >> 16) & 0xFF);
  head += QStringLiteral("}\r\n");
  w->Write(head);
  w->Flush();
  FBody->SetPosition(0);
  QByteArray chunk(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 n = FBody->Read(chunk.data(), chunk.size());
    if (n <= 0)
      break;
    FMainStream->WriteBuffer(chunk.constData(), n);
  }
  DropBody();
}
