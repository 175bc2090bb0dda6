#pragma once

// What the HTML report tests share: the fixture database, the report pages
// read back by libxml2's HTML parser (as a browser builds its tree), and the
// links of every page checked against the files written.

#include "tests/metadata/MySQLMetaObjectsSupport.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>

namespace htmlreport_test {

using mysqlmeta_test::S;

// One parsed page: its element names in document order, its links and
// image sources, and its text.
struct TPage {
  QStringList Elements;
  QStringList Links;   // HREF of A and LINK
  QStringList Sources; // SRC of IMG
  QString Text;
  bool Parsed = false;
};

inline void Walk(xmlNode *node, TPage &page) {
  for (xmlNode *n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char *>(n->name)).toLower();
      page.Elements << name;
      auto attr = [n](const char *a) {
        xmlChar *v = xmlGetProp(n, reinterpret_cast<const xmlChar *>(a));
        QString s = v ? QString::fromUtf8(reinterpret_cast<const char *>(v)) : QString();
        if (v)
          xmlFree(v);
        return s;
      };
      if (name == QLatin1String("a") || name == QLatin1String("link"))
        page.Links << attr("href");
      if (name == QLatin1String("img"))
        page.Sources << attr("src");
    } else if (n->type == XML_TEXT_NODE && n->content) {
      page.Text += QString::fromUtf8(reinterpret_cast<const char *>(n->content));
    }
    Walk(n->children, page);
  }
}

inline TPage ReadPage(const QString &file) {
  TPage page;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return page;
  const QByteArray bytes = f.readAll();
  htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!doc)
    return page;
  Walk(xmlDocGetRootElement(doc), page);
  xmlFreeDoc(doc);
  page.Parsed = true;
  return page;
}

inline QStringList PagesBelow(const QString &root) {
  QStringList files;
  QDirIterator it(root, {QStringLiteral("*.html")}, QDir::Files | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();
  return files;
}

// The links of every page that lead to no file (as "page: link"); an
// empty link (no next page) counts as none.
inline QStringList BrokenLinks(const QString &root) {
  QStringList broken;
  for (const QString &file : PagesBelow(root)) {
    const TPage page = ReadPage(file);
    if (!page.Parsed) {
      broken << file + QStringLiteral(": not readable");
      continue;
    }
    const QDir dir = QFileInfo(file).absoluteDir();
    for (const QString &link : page.Links + page.Sources) {
      if (link.isEmpty() || link.startsWith(QLatin1String("http")))
        continue;
      const QUrl url(link);
      if (url.hasFragment() || url.hasQuery()) {
        broken << file + QStringLiteral(": ") + link;
        continue;
      }
      const QString target = QDir::cleanPath(dir.filePath(url.path(QUrl::FullyDecoded)));
      if (!target.startsWith(QDir::cleanPath(root)) || !QFileInfo::exists(target))
        broken << QDir(root).relativeFilePath(file) + QStringLiteral(": ") + link;
    }
  }
  return broken;
}

inline QString ReadText(const QString &file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace htmlreport_test
