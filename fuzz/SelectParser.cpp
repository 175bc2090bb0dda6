// The dataset's SELECT parser over a dataset that knows two columns and a
// key of every table: any statement text is taken apart (tables, columns,
// clauses) and put together again with a filter, a sort and parameters, or
// refused with an error.

#include "dataaccess/dataset/SqlParser.h"

#include "fuzz/FuzzSupport.h"

namespace {

struct TFakeDataset : ISqlParserDataset {
  QString Filter;
  QStringList Sort;
  TZSqlParamList ParamList;
  bool Check = false;

  void AddTableFields(const TZTableInfo *Table, TSqlFields *SqlFields) override {
    SqlFields->Add(Table->Name(), QStringLiteral("id"), QStringLiteral("id"), QStringLiteral("int"),
                   ftInteger, 11, 0, atNone, false, false, QString(), btInternal);
    SqlFields->Add(Table->Name(), QStringLiteral("name"), QStringLiteral("name"),
                   QStringLiteral("varchar(20)"), ftString, 20, 0, atNone, true, false, QString(),
                   btInternal);
  }
  void AddTableIndices(const TZTableInfo *Table, TSqlFields *, TSqlIndices *SqlIndices) override {
    SqlIndices->AddIndex(QStringLiteral("PRIMARY"), Table->Name(), QStringLiteral("id"), ktPrimary,
                         stAscending);
  }
  QString SqlFilterText() const override { return Filter; }
  QStringList SqlSortEntries() const override { return Sort; }
  bool ParamCheck() const override { return Check; }
  TZSqlParamList *Params() override { return &ParamList; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  const QString text = in.Text();
  TFakeDataset dataset;
  dataset.Check = options & 1;
  if (options & 2)
    dataset.Filter = QStringLiteral("id > 1");
  if (options & 4)
    dataset.Sort = {QStringLiteral("name DESC")};
  try {
    TSqlParser parser(&dataset);
    if (options & 8)
      parser.SetExtraWhere(QStringLiteral("name = 'x'"));
    parser.SetSqlText(text);
    parser.DefineTableDefs();
    parser.UpdateIndexDefs();
    parser.Text();
    parser.ExtraFilter();
    parser.ExtraSqlOrder();
    QString select, from;
    TSqlParser::SplitSelectStatement(text, select, from);
    TZTableList tables;
    TSqlParser::ParseFromClause(from, tables);
  } catch (const Exception &) {
  }
  return 0;
}
