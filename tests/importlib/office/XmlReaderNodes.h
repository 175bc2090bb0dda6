#pragma once

// The XML byte reader read beside the parser over one part, node for node:
// shared by the byte reader's randomized test and its fuzz program.

#include "importlib/office/Infeed3DocumentXml.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <exception>

namespace xmlnodes {

// The names the table walk and the other readers ask for.
inline constexpr const char *kNames[] = {"document-content",
                                         "body",
                                         "spreadsheet",
                                         "table",
                                         "table-row",
                                         "table-cell",
                                         "covered-table-cell",
                                         "p",
                                         "h",
                                         "s",
                                         "tab",
                                         "line-break",
                                         "span",
                                         "annotation",
                                         "note",
                                         "frame",
                                         "a",
                                         "b",
                                         "q",
                                         "x",
                                         "y",
                                         "row",
                                         "c",
                                         "v",
                                         "t",
                                         "is",
                                         "si",
                                         "rPh",
                                         "tbl",
                                         "tr",
                                         "tc"};
inline constexpr const char *kAttributes[] = {"name",
                                              "number-rows-repeated",
                                              "number-columns-repeated",
                                              "number-columns-spanned",
                                              "number-rows-spanned",
                                              "is-sub-table",
                                              "c",
                                              "style-name",
                                              "table",
                                              "x",
                                              "xmlns"};

// The nodes a reader gives, a line each (texts next to each other joined,
// as the walk joins them): kind, depth, the names it answers to, empty or
// not, the attributes asked for; a text's value.
// Of a reader that reads on with the parser part way (TXmlForwardReader),
// the texts it gives again are counted once.
template <class TReader> QStringList Nodes(TReader &Reader) {
  QStringList nodes;
  bool lastText = false, again = false;
  if constexpr (requires { Reader.SetOnRestart([] {}); })
    Reader.SetOnRestart([&] { again = true; });
  while (Reader.Read()) {
    if (again) {
      again = false;
      if (lastText)
        nodes.removeLast();
      lastText = false;
    }
    if (Reader.IsText()) {
      const QString value = Reader.Value();
      if (Reader.HasValue() != !value.isEmpty())
        nodes << QStringLiteral("HasValue differs");
      if (lastText)
        nodes.back() += value;
      else
        nodes << QStringLiteral("T%1 ").arg(Reader.Depth()) + value;
      lastText = true;
      continue;
    }
    if (!Reader.IsStart() && !Reader.IsEnd())
      continue;
    lastText = false;
    QString line =
        QStringLiteral("%1%2").arg(QChar(Reader.IsStart() ? u'S' : u'E')).arg(Reader.Depth());
    for (const char *name : kNames)
      if (Reader.Is(name))
        line += QLatin1Char(' ') + QLatin1String(name);
    if (Reader.IsStart()) {
      line += Reader.IsEmptyElement() ? QStringLiteral(" /") : QString();
      for (const char *attr : kAttributes)
        if (Reader.HasAttr(attr))
          line += QStringLiteral(" %1=[%2]").arg(QLatin1String(attr), Reader.Attr(attr));
    }
    nodes << line;
  }
  return nodes;
}

// What the two readers gave for one part.
struct TBothRead {
  // The byte reader read the part to its end (else it left it to the parser
  // and nothing else was read).
  bool Sure = false;
  // The parser's error, where it raised one.
  QString Error;
  QStringList Bytes, Parsed;

  // The byte reader was sure and the parser read the same without an error.
  bool Same() const { return Error.isEmpty() && Bytes == Parsed; }
  // The first line where they differ, for a report.
  QString FirstDifference() const {
    if (!Error.isEmpty())
      return QStringLiteral("the parser: ") + Error;
    for (qsizetype i = 0; i < std::max(Bytes.size(), Parsed.size()); ++i)
      if (Bytes.value(i, QStringLiteral("(none)")) != Parsed.value(i, QStringLiteral("(none)")))
        return QStringLiteral("node %1: bytes [%2], parser [%3]")
            .arg(i)
            .arg(Bytes.value(i, QStringLiteral("(none)")),
                 Parsed.value(i, QStringLiteral("(none)")));
    return QString();
  }
};

// Reads Part with the byte reader, given to it in blocks of Block bytes at
// most, and where it reads it to its end, with the parser.
inline TBothRead ReadBoth(const QByteArray &Part, qint64 Block) {
  TBothRead both;
  qsizetype offset = 0;
  DocumentXml::TXmlByteReader bytes([&](char *Buffer, qint64 Count) {
    const qint64 n = std::min<qint64>({Count, Block, qint64(Part.size() - offset)});
    std::memcpy(Buffer, Part.constData() + offset, size_t(n));
    offset += n;
    return n;
  });
  try {
    both.Bytes = Nodes(bytes);
  } catch (const DocumentXml::EXmlNotSure &) {
    both.Bytes.clear();
    return both;
  }
  both.Sure = true;
  try {
    DocumentXml::TXmlPartReader parser(Part, QStringLiteral("content.xml"));
    both.Parsed = Nodes(parser);
  } catch (const std::exception &e) {
    both.Error = QString::fromUtf8(e.what());
  }
  return both;
}

} // namespace xmlnodes
