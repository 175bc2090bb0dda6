/*
 * Writes XML parts into a package folder. WriteOpenXmlPart owns the stream and the writer for the
 * length of one call and lets the caller's function fill in the content; WritePackageRelationships
 * is one such caller, for the part that leads a reader to all others.
 */
#include "exportlib/package/OfficeOpenXml.h"

#include "exportlib/package/Outfeed4ZipFile.h"
#include "exportlib/package/QXMLWriter.h"

using QXMLWriter::TQXMLWriter;

const QString kOpenXmlRelationshipType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

const QString kPackageRelationshipsNs =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

void WriteOpenXmlPart(const TPackageFolder &folder, const QString &relative,
                      const std::function<void(TQXMLWriter &)> &body) {
  // FilePath only joins names and nothing here makes directories, so "_rels" and the like have to
  // exist before the call. The mode lets only the owner read the part.
  TFileStream stream(folder.FilePath(relative), fmCreate, 0600);
  TQXMLWriter w(&stream);
  w.CreateProcessingInstruction(QStringLiteral("1.0"), QStringLiteral("UTF-8"),
                                QStringLiteral("yes"));
  body(w);
  // Flushed while the stream is still open; the writer, declared after the stream, is also
  // destroyed before it.
  w.Flush();
}

void WritePackageRelationships(const TPackageFolder &folder, const QString &mainPart) {
  WriteOpenXmlPart(folder, QStringLiteral("_rels/.rels"), [&](TQXMLWriter &w) {
    const QStringList names{QStringLiteral("Id"), QStringLiteral("Type"), QStringLiteral("Target")};
    w.BeginNode(QStringLiteral("Relationships"), {QStringLiteral("xmlns")},
                {kPackageRelationshipsNs});
    w.CreateFullNode(QStringLiteral("Relationship"), names,
                     {QStringLiteral("rId3"),
                      kOpenXmlRelationshipType + QStringLiteral("extended-properties"),
                      QStringLiteral("docProps/app.xml")});
    // The core properties type belongs to the package namespace and not to the office-document
    // one, so it can't be built from kOpenXmlRelationshipType.
    w.CreateFullNode(QStringLiteral("Relationship"), names,
                     {QStringLiteral("rId2"),
                      QStringLiteral("http://schemas.openxmlformats.org/package/2006/"
                                     "relationships/metadata/core-properties"),
                      QStringLiteral("docProps/core.xml")});
    w.CreateFullNode(QStringLiteral("Relationship"), names,
                     {QStringLiteral("rId1"),
                      kOpenXmlRelationshipType + QStringLiteral("officeDocument"), mainPart});
    w.EndNode(true);
  });
}
