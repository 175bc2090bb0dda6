/*
 * Turns element, attribute and text calls into XML text that gathers in FText and reaches the
 * stream as UTF-8 in large pieces. Raw bytes bypass that buffer but push it out first, so the
 * output keeps the order of the calls. The stacked calls leave a start tag open until a child, a
 * text or the end tag settles how it closes; the unstacked ones write complete tags and leave the
 * stack alone.
 */
#include "exportlib/package/QXMLWriter.h"

#include "platform/rtl/SysUtils.h"

namespace QXMLWriter {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

const QString &TNodeStack::Peek() const {
  if (FNodeList.isEmpty())
    throw EListError(QStringLiteral("List index out of bounds (-1)"));
  return FNodeList.last();
}

QString TNodeStack::Pop() {
  if (FNodeList.isEmpty())
    throw EListError(QStringLiteral("List index out of bounds (-1)"));
  // The element left on top now has a child, so its own end must be a full end tag.
  FEmptyElementTag = false;
  return FNodeList.takeLast();
}

TQXMLWriter::TQXMLWriter(TStream *AStream) : FStream(AStream) {}

TQXMLWriter::~TQXMLWriter() {
  // An exception leaving a destructor would end the program.
  try {
    Flush();
  } catch (...) {
  }
}

void TQXMLWriter::FlushText() {
  if (FText.isEmpty())
    return;
  const QByteArray bytes = FText.toUtf8();
  // Cleared before the write, so a failed write is not repeated by a later flush or the
  // destructor.
  FText.clear();
  FStream->WriteBuffer(bytes);
}

void TQXMLWriter::Flush() {
  FlushText();
}

void TQXMLWriter::SetStream(TStream *AStream) {
  Flush();
  FStream = AStream;
}

void TQXMLWriter::Write(const QByteArray &Bytes) {
  FlushText();
  FStream->WriteBuffer(Bytes);
}

void TQXMLWriter::WriteLn(const QByteArray &Bytes) {
  Write(Bytes);
  // This picks the text overload, so the line end waits in FText while the bytes are already in
  // the stream.
  Write(kCrLf);
}

void TQXMLWriter::CreateProcessingInstruction(const QString &Version, const QString &Encoding,
                                              const QString &Standalone) {
  QString pieces;
  if (!Version.isEmpty())
    pieces += QStringLiteral("version=\"%1\" ").arg(Version);
  if (!Encoding.isEmpty())
    pieces += QStringLiteral("encoding=\"%1\" ").arg(Encoding);
  if (!Standalone.isEmpty())
    pieces += QStringLiteral("standalone=\"%1\" ").arg(Standalone);
  Write(QStringLiteral("<?xml ") + pieces + QStringLiteral("?>") + kCrLf);
}

void TQXMLWriter::BeginNode(const QString &Name) {
  // The flag still belongs to the parent here; Push sets it anew for the child. Nested a and b,
  // both ended without EndLine, give <a><b/></a>.
  if (FNodeStack.GetCount() > 0 && FNodeStack.EmptyElementTag())
    Write(QStringLiteral(">"));
  Write(QStringLiteral("<"));
  Write(Name);
  FNodeStack.Push(Name);
}

void TQXMLWriter::BeginNode(const QString &Name, const QStringList &AttNames,
                            const QStringList &AttValues) {
  BeginNode(Name);
  for (qsizetype i = 0; i < AttNames.size(); ++i)
    AddAttr(AttNames[i], AttValues.value(i));
}

// Valid only while the start tag is open, before any child or text; nothing checks this.
void TQXMLWriter::AddAttr(const QString &Name, const QString &Value) {
  FText += u' ';
  FText += Name;
  FText += QStringLiteral("=\"");
  FText += Value;
  Write(QStringLiteral("\""));
}

void TQXMLWriter::EndNode(bool EndLine) {
  // Read before Pop, which clears the flag.
  const bool empty = FNodeStack.EmptyElementTag();
  const QString name = FNodeStack.Pop();
  if (empty) {
    Write(QStringLiteral("/>"));
  } else {
    FText += QStringLiteral("</");
    FText += name;
    Write(QStringLiteral(">"));
  }
  if (EndLine)
    Write(kCrLf);
}

void TQXMLWriter::CreateFullNode(const QString &Name, const QStringList &AttNames,
                                 const QStringList &AttValues, const QString &Text) {
  BeginNode(Name, AttNames, AttValues);
  if (!Text.isEmpty()) {
    // Makes EndNode write </Name> instead of />.
    FNodeStack.SetEmptyElementTag(false);
    FText += u'>';
    Write(Text);
  }
  EndNode(true);
}

void TQXMLWriter::WriteAttrs(const QStringList &AttNames, const QStringList &AttValues) {
  if (AttNames.isEmpty())
    return;
  FText += u' ';
  for (qsizetype i = 0; i < AttNames.size(); ++i) {
    FText += AttNames[i];
    FText += QStringLiteral("=\"");
    // A missing value yields an empty attribute, not an error.
    FText += AttValues.value(i);
    FText += QStringLiteral("\" ");
  }
}

void TQXMLWriter::BeginNodeText(const QString &Name, const QString &Text,
                                const QStringList &AttNames, const QStringList &AttValues) {
  FText += u'<';
  FText += Name;
  WriteAttrs(AttNames, AttValues);
  FText += u'>';
  Write(Text);
}

void TQXMLWriter::EndNodeByName(const QString &Name, bool EndLine) {
  FText += QStringLiteral("</");
  FText += Name;
  Write(EndLine ? QStringLiteral(">\r\n") : QStringLiteral(">"));
}

void TQXMLWriter::CreateFullNodeText(const QString &Name, const QString &Text,
                                     const QStringList &AttNames, const QStringList &AttValues) {
  FText += u'<';
  FText += Name;
  WriteAttrs(AttNames, AttValues);
  if (!Text.isEmpty()) {
    FText += u'>';
    FText += Text;
    FText += QStringLiteral("</");
    FText += Name;
    Write(QStringLiteral(">"));
  } else {
    Write(QStringLiteral("/>"));
  }
}

} // namespace QXMLWriter
