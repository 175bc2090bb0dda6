#include "importlib/files/Infeed3HTML.h"

#include "importlib/files/Infeed3FileSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

namespace {

bool IsElement(const xmlNode *Node, const char *Name) {
  return Node->type == XML_ELEMENT_NODE && xmlStrcasecmp(Node->name, BAD_CAST Name) == 0;
}

bool IsBlock(const xmlNode *Node) {
  static const char *const blocks[] = {"p",  "div", "li", "tr", "h1",  "h2",
                                       "h3", "h4",  "h5", "h6", "pre", "table"};
  for (const char *b : blocks)
    if (IsElement(Node, b))
      return true;
  return false;
}

// The text a reader sees in an element: runs of white space shown as one
// blank, a line break for <br> and between blocks; no script or style
// text. No-break spaces stay what they are.
void AppendInnerText(const xmlNode *Node, QString &Out, bool Pre) {
  for (const xmlNode *n = Node->children; n; n = n->next) {
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      const QString text = QString::fromUtf8(reinterpret_cast<const char *>(n->content));
      if (Pre) {
        Out += text;
        continue;
      }
      for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
          if (!Out.isEmpty() && !Out.endsWith(u' ') && !Out.endsWith(u'\n'))
            Out += u' ';
        } else
          Out += c;
      }
    } else if (n->type == XML_ELEMENT_NODE) {
      if (IsElement(n, "script") || IsElement(n, "style"))
        continue;
      if (IsElement(n, "br")) {
        if (Out.endsWith(u' '))
          Out.chop(1);
        Out += u'\n';
        continue;
      }
      const bool block = IsBlock(n);
      if (block && !Out.isEmpty() && !Out.endsWith(u'\n')) {
        if (Out.endsWith(u' '))
          Out.chop(1);
        Out += u'\n';
      }
      AppendInnerText(n, Out, Pre || IsElement(n, "pre"));
      if (block && !Out.isEmpty() && !Out.endsWith(u'\n')) {
        if (Out.endsWith(u' '))
          Out.chop(1);
        Out += u'\n';
      }
    }
  }
}

QString InnerText(const xmlNode *Node) {
  QString text;
  AppendInnerText(Node, text, false);
  while (text.endsWith(u'\n') || text.endsWith(u' '))
    text.chop(1);
  while (text.startsWith(u'\n') || text.startsWith(u' '))
    text.remove(0, 1);
  return text;
}

// The rows of a table element: its own TR elements, directly or in its
// THEAD, TBODY and TFOOT, not those of tables inside its cells.
void CollectRows(const xmlNode *Table, std::vector<const xmlNode *> &Rows) {
  for (const xmlNode *n = Table->children; n; n = n->next) {
    if (IsElement(n, "tr"))
      Rows.push_back(n);
    else if (IsElement(n, "thead") || IsElement(n, "tbody") || IsElement(n, "tfoot"))
      CollectRows(n, Rows);
  }
}

// A cell's colspan or rowspan: 1 when missing or not a number, 0 kept
// (a rowspan of 0 runs to the table's last row), at most Limit.
int SpanAttribute(const xmlNode *Cell, const char *Name, int Limit) {
  xmlChar *value = xmlGetProp(Cell, BAD_CAST Name);
  if (!value)
    return 1;
  bool ok = false;
  const int n = QString::fromUtf8(reinterpret_cast<const char *>(value)).trimmed().toInt(&ok);
  xmlFree(value);
  return ok && n >= 0 ? std::min(n, Limit) : 1;
}

// The rows of a table as the grid a reader sees: a cell that spans several
// columns holds its text in its first column and leaves the others empty;
// a cell that spans rows gives its text to each of them, so that the cells
// after it keep their columns in the rows below.
THTMLTable TableGrid(const std::vector<const xmlNode *> &Rows) {
  struct TPending {
    QString Text;
    int Rows = 0;
  };
  std::vector<TPending> pending; // by column: the spans still running down
  THTMLTable table;
  const int rowCount = int(Rows.size());
  for (int r = 0; r < rowCount; ++r) {
    THTMLRow row;
    size_t col = 0;
    auto takePending = [&] {
      while (col < pending.size() && pending[col].Rows > 0) {
        row.Cells.resize(col + 1);
        row.Cells[col].Text = pending[col].Text;
        --pending[col].Rows;
        ++col;
      }
    };
    for (const xmlNode *c = Rows[size_t(r)]->children; c; c = c->next) {
      if (!IsElement(c, "td") && !IsElement(c, "th"))
        continue;
      takePending();
      const int colSpan = std::max(1, SpanAttribute(c, "colspan", 1000));
      int rowSpan = SpanAttribute(c, "rowspan", 65534);
      if (rowSpan == 0)
        rowSpan = rowCount - r;
      const QString text = InnerText(c);
      row.Cells.resize(col + size_t(colSpan));
      row.Cells[col].Text = text;
      if (rowSpan > 1) {
        if (pending.size() < col + size_t(colSpan))
          pending.resize(col + size_t(colSpan));
        for (int k = 0; k < colSpan; ++k)
          pending[col + size_t(k)] = {k == 0 ? text : QString(), rowSpan - 1};
      }
      col += size_t(colSpan);
    }
    // Spans from above that stand after the row's own cells.
    for (; col < pending.size(); ++col)
      if (pending[col].Rows > 0) {
        row.Cells.resize(col + 1);
        row.Cells[col].Text = pending[col].Text;
        --pending[col].Rows;
      }
    table.Rows.push_back(std::move(row));
  }
  return table;
}

void CollectTables(const xmlNode *Node, std::vector<THTMLTable> &Tables, int RowCount) {
  for (const xmlNode *n = Node; n; n = n->next) {
    if (IsElement(n, "table")) {
      std::vector<const xmlNode *> rows;
      CollectRows(n, rows);
      if (RowCount > 0 && RowCount < int(rows.size()) - 1)
        rows.resize(size_t(RowCount) + 1);
      Tables.push_back(TableGrid(rows));
    }
    if (n->type == XML_ELEMENT_NODE)
      CollectTables(n->children, Tables, RowCount);
  }
}

} // namespace

// ------------------------------------------------------------------ THTMLFile

void THTMLFile::Clear() {
  FTableList.clear();
  FLoaded = false;
}

QByteArray THTMLFile::DeclaredCharset(const QByteArray &Bytes) {
  if (Bytes.startsWith("\xEF\xBB\xBF"))
    return "utf-8";
  if (Bytes.startsWith("\xFF\xFE"))
    return "utf-16le";
  if (Bytes.startsWith("\xFE\xFF"))
    return "utf-16be";
  // <meta charset="x"> or <meta http-equiv=... content="text/html; charset=x">
  static const QRegularExpression meta(
      QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"),
      QRegularExpression::CaseInsensitiveOption);
  const QString head = QString::fromLatin1(Bytes.left(8192));
  const QRegularExpressionMatch m = meta.match(head);
  return m.hasMatch() ? m.captured(1).toLower().toLatin1() : QByteArray();
}

void THTMLFile::Load(int, int RowCount) {
  CheckSourceFile(FFileName);
  QFile file(FindFileAnyCase(FFileName));
  if (!file.open(QIODevice::ReadOnly))
    throw EInfeedError(QStringLiteral("File %1 could not be read").arg(FFileName));
  LoadFromBytes(file.readAll(), RowCount);
}

void THTMLFile::LoadFromBytes(const QByteArray &Bytes, int RowCount) {
  // The page is decoded here and libxml2 is given UTF-8: the declared set
  // decides, never a guess of the parser's; a page that declares none is
  // UTF-8 when it is valid UTF-8, else in the system ANSI code page.
  const QByteArray charset = DeclaredCharset(Bytes);
  QString text;
  if (!charset.isEmpty() && TIconvDecoder::Known(charset.constData()))
    text = TIconvDecoder(charset.constData()).Decode(Bytes);
  else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8.decode(Bytes);
    if (utf8.hasError())
      text = AnsiToText(Bytes);
  }
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  const QByteArray utf8 = text.toUtf8();
  htmlDocPtr doc = htmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                      HTML_PARSE_RECOVER | HTML_PARSE_NOIMPLIED);
  if (doc) {
    CollectTables(doc->children, FTableList, RowCount);
    xmlFreeDoc(doc);
  }
  FLoaded = true;
}

// --------------------------------------------------------------- TInfeed3HTML

TInfeed3HTML::TInfeed3HTML(QObject *Owner) : TInfeed3CellRows(Owner) {}

TInfeed3HTML::~TInfeed3HTML() = default;

const THTMLTable *TInfeed3HTML::CurrentTable() const {
  if (!FHTML || FTableNumber < 1 || FTableNumber > int(FHTML->TableList().size()))
    return nullptr;
  return &FHTML->TableList()[size_t(FTableNumber - 1)];
}

void TInfeed3HTML::BeforeImportRun() {
  if (FExternal)
    FHTML = FExternal;
  else {
    FOwnHTML = std::make_unique<THTMLFile>();
    FOwnHTML->SetFileName(FileName());
    FOwnHTML->Load(FLoadingTimeOut);
    FHTML = FOwnHTML.get();
  }
  const THTMLTable *table = CurrentTable();
  FTotalRecCount = table ? RecordsAfterSkip(int(table->Rows.size())) : 0;
  TInfeed3CellRows::BeforeImportRun();
}

void TInfeed3HTML::AfterImportRun() {
  FOwnHTML.reset();
  FHTML = nullptr;
  TInfeed3CellRows::AfterImportRun();
}

QString TInfeed3HTML::CellText(int Row, int Column) const {
  const THTMLTable *table = CurrentTable();
  if (!table || Row < 0 || Row >= int(table->Rows.size()))
    return QString();
  const THTMLRow &row = table->Rows[size_t(Row)];
  return Column >= 1 && Column <= int(row.Cells.size()) ? row.Cells[size_t(Column - 1)].Text
                                                        : QString();
}
