#pragma once

#include "platform/rtl/Streams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The streaming XML writer of the package formats (XLSX, DOCX, ODS, ODT).
// It knows nothing of namespaces, indentation or escaping: callers pass
// ready-made names, attribute values and escaped texts, and the writer puts
// them out as UTF-8 without a byte-order mark. A line end (CR LF) follows
// only end tags and empty elements closed with EndLine, never a start tag.
// The XML exporter has a writer of the same name of its own, hence the
// namespace.
namespace QXMLWriter {

// The names of the open elements, innermost last, and whether the start tag
// of the innermost one still lacks its ">" (one flag for the whole stack).
class TNodeStack {
public:
  void Push(const QString &Name) {
    FNodeList.append(Name);
    FEmptyElementTag = true;
  }
  // Peek and Pop on an empty stack raise EListError.
  const QString &Peek() const;
  QString Pop();
  int GetCount() const { return int(FNodeList.size()); }
  bool EmptyElementTag() const { return FEmptyElementTag; }
  void SetEmptyElementTag(bool value) { FEmptyElementTag = value; }

private:
  QStringList FNodeList;
  bool FEmptyElementTag = false;
};

class TQXMLWriter {
public:
  // The stream is not owned.
  explicit TQXMLWriter(TStream *AStream);
  // Hands what is still buffered to the stream; a write error there is
  // lost, so callers that care call Flush first.
  ~TQXMLWriter();
  TQXMLWriter(const TQXMLWriter &) = delete;
  TQXMLWriter &operator=(const TQXMLWriter &) = delete;

  TStream *Stream() const { return FStream; }
  // Flushes into the current stream and writes into `stream` from now on.
  void SetStream(TStream *AStream);
  void Flush();

  static QByteArray GetStr(const QString &S) { return S.toUtf8(); }
  void Write(const QByteArray &Bytes);
  void WriteLn(const QByteArray &Bytes);
  // Text, written as UTF-8.
  void Write(const QString &S) {
    FText += S;
    if (FText.size() >= kFlushAt)
      FlushText();
  }

  void CreateProcessingInstruction(const QString &Version, const QString &Encoding,
                                   const QString &Standalone);

  // Stacked operations: they use and keep the node stack.
  void BeginNode(const QString &Name);
  void BeginNode(const QString &Name, const QStringList &AttNames, const QStringList &AttValues);
  void AddAttr(const QString &Name, const QString &Value);
  void EndNode(bool EndLine);
  void CreateFullNode(const QString &Name, const QStringList &AttNames,
                      const QStringList &AttValues, const QString &Text);
  void CreateFullNode(const QString &Name, const QStringList &AttNames,
                      const QStringList &AttValues) {
    CreateFullNode(Name, AttNames, AttValues, QString());
  }
  void CreateFullNode(const QString &Name, const QString &Text) {
    CreateFullNode(Name, QStringList(), QStringList(), Text);
  }

  // Unstacked operations: they neither read nor change the node stack (the
  // OpenDocument writers keep their own nesting). Distinct names keep them
  // apart from the stacked forms whatever braces a caller writes.
  // "<Name a="1" ...>" + Text (a blank before ">" when there are attributes).
  void BeginNodeText(const QString &Name, const QString &Text, const QStringList &AttNames,
                     const QStringList &AttValues);
  // "</Name>", CR LF with EndLine.
  void EndNodeByName(const QString &Name, bool EndLine);
  // A whole element without a line end; empty Text gives "<Name .../>".
  void CreateFullNodeText(const QString &Name, const QString &Text, const QStringList &AttNames,
                          const QStringList &AttValues);

private:
  static constexpr qsizetype kFlushAt = 32768;
  void FlushText();
  // " a="1" b="2" ": every pair followed by a blank.
  void WriteAttrs(const QStringList &AttNames, const QStringList &AttValues);

  TNodeStack FNodeStack;
  TStream *FStream;
  QString FText;
};

} // namespace QXMLWriter
