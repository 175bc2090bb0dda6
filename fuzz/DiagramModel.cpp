// A diagram file of any bytes opened into the designer's model (its
// tables answered by a database that has every table asked for) and saved:
// a file the model refuses leaves it as it was; a model opened from a file
// saves a file that opens to the same model and saves the same again.

#include "designer/model/vDBDModel.h"
#include "designer/persist/vDBDPersist.h"

#include "fuzz/FuzzSupport.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>

namespace {

// Every name is a table with a key and a reference to "parent".
void BindDatabase(TvDBDModel &model) {
  model.GetTableMetadata = [](const QString &name, TvDBDEntityMetadata &e) {
    e = TvDBDEntityMetadata();
    e.Name = name;
    auto column = [](const QString &columnName, bool nullable) {
      TvDBDAttributeMetadata a;
      a.Name = columnName;
      a.DataType = QStringLiteral("int(11)");
      a.Nullable = nullable;
      return a;
    };
    e.Attributes << column(QStringLiteral("id"), false);
    e.PrimaryKey = {QStringLiteral("id")};
    if (name != QLatin1String("parent")) {
      e.Attributes << column(QStringLiteral("parent_id"), true);
      e.ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk_") + name,
                                               {QStringLiteral("parent_id")},
                                               QStringLiteral("parent"),
                                               {QStringLiteral("id")}};
    }
    return true;
  };
  model.OnError = [](TvDBDModel *, int, const QString &) {};
}

QByteArray Save(const TvDBDModel &model) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SaveToStreamNewFormat(model, buffer);
  return buffer.data();
}

bool Load(TvDBDModel &model, const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  try {
    LoadFromStream(model, buffer);
  } catch (const Exception &) {
    return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char *argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  static const bool once = [] {
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    return true;
  }();
  (void)once;
  const QByteArray input(reinterpret_cast<const char *>(Data), qsizetype(Size));
  TvDBDModel model;
  BindDatabase(model);
  const QString empty = GetDiagramText(model);
  if (!Load(model, input)) {
    fuzz::Check(GetDiagramText(model) == empty, "a refused file changed the model");
    return 0;
  }
  const QByteArray saved = Save(model);
  TvDBDModel again;
  BindDatabase(again);
  fuzz::Check(Load(again, saved), "a saved diagram cannot be opened", QString::fromUtf8(saved));
  fuzz::Check(GetDiagramText(again) == GetDiagramText(model),
              "a saved diagram opens to another model", QString::fromUtf8(saved));
  fuzz::Check(Save(again) == saved, "a diagram is saved differently the second time",
              QString::fromUtf8(saved));
  return 0;
}
