#pragma once

#include <QString>

#include <functional>

class TPackageFolder;
namespace QXMLWriter {
class TQXMLWriter;
}

// Parts that the Office Open XML writers (XLSX, DOCX) write alike.

// The base of the office-document relationship types and the namespace of
// relationship parts.
extern const QString kOpenXmlRelationshipType;
extern const QString kPackageRelationshipsNs;

// Writes one part at once: the declaration (standalone), then `body`.
void WriteOpenXmlPart(const TPackageFolder &folder, const QString &relative,
                      const std::function<void(QXMLWriter::TQXMLWriter &)> &body);
// "_rels/.rels": the extended and core properties and the main part.
void WritePackageRelationships(const TPackageFolder &folder, const QString &mainPart);
