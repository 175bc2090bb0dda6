/*
 * Keeps a table in memory and imitates the states of a database cursor for the import tests.
 * Append, Insert and Edit prepare a buffer and leave browse state, SetFieldValue writes to that
 * buffer, and Post moves it into Rows while Cancel returns to browse state without storing it.
 * Locate, Post, Delete and AddRow move the shared current row. The public counters let a test
 * check which calls were made.
 */
#pragma once

#include "importlib/InfeedDataSet.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <vector>

// A small in-memory table that the import writes into: typed fields, rows,
// a current row, the insert and edit states, and fields that refuse NULL so
// that a post can fail.
class TMemoryDataSet : public TInfeedDataSet {
public:
  struct Field {
    QString Name;
    TInfeedFieldType Type;
    // Post refuses a null in such a field, which gives tests a way to make a row fail.
    bool Required = false;
  };

  explicit TMemoryDataSet(std::vector<Field> Fields) : FFields(std::move(Fields)) {}

  int FieldCount() const override { return static_cast<int>(FFields.size()); }
  QString FieldName(int Index) const override { return FFields.at(Index).Name; }
  TInfeedFieldType FieldType(int Index) const override { return FFields.at(Index).Type; }
  // Case is ignored, the first match wins and -1 means not found.
  int FindField(const QString &Name) const override {
    for (size_t i = 0; i < FFields.size(); ++i)
      if (FFields[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
        return static_cast<int>(i);
    return -1;
  }

  TInfeedDataSetState State() const override { return FState; }
  // The insert position is fixed now, not at Post. With three rows and row 1 current, Append notes
  // 3 and Insert notes 1; Insert without a current row notes 0.
  void Append() override { Begin(TInfeedDataSetState::dsInsert, static_cast<int>(Rows.size())); }
  void Insert() override { Begin(TInfeedDataSetState::dsInsert, FCurrent < 0 ? 0 : FCurrent); }
  void Edit() override {
    if (FCurrent < 0 || FCurrent >= static_cast<int>(Rows.size()))
      throw Exception(QStringLiteral("No current row to edit"));
    // Editing works on a copy, so the stored row stays unchanged until Post.
    FBuffer = Rows[static_cast<size_t>(FCurrent)];
    FState = TInfeedDataSetState::dsEdit;
  }
  void Delete() override {
    if (FCurrent < 0 || FCurrent >= static_cast<int>(Rows.size()))
      throw Exception(QStringLiteral("No current row to delete"));
    Rows.erase(Rows.begin() + FCurrent);
    // Deleting the last row moves the cursor back by one, from 2 to 1 with three rows. Deleting
    // the only row gives -1, meaning no current row.
    if (FCurrent >= static_cast<int>(Rows.size()))
      FCurrent = static_cast<int>(Rows.size()) - 1;
  }
  void Post() override {
    if (FState == TInfeedDataSetState::dsBrowse)
      return;
    // The check comes before any change, so a refused Post leaves the state and the buffer as they
    // were, and the caller can correct the value or cancel.
    for (size_t i = 0; i < FFields.size(); ++i)
      if (FFields[i].Required && FBuffer[i].isNull())
        throw Exception(QStringLiteral("Field '%1' must have a value").arg(FFields[i].Name));
    if (FState == TInfeedDataSetState::dsInsert) {
      Rows.insert(Rows.begin() + FInsertAt, FBuffer);
      FCurrent = FInsertAt;
    } else
      Rows[static_cast<size_t>(FCurrent)] = FBuffer;
    FState = TInfeedDataSetState::dsBrowse;
    ++PostCount;
  }
  // The buffer may keep old values, because Begin and Edit refill it before its next use. The
  // current row needs no reset, since starting an insert does not move it.
  void Cancel() override {
    FState = TInfeedDataSetState::dsBrowse;
    ++CancelCount;
  }

  // Pending values are visible before Post. In browse state without a current row, -1 becomes a
  // huge index and at() throws.
  QVariant FieldValue(int Index) const override {
    if (FState != TInfeedDataSetState::dsBrowse)
      return FBuffer.at(static_cast<size_t>(Index));
    return Rows.at(static_cast<size_t>(FCurrent)).at(static_cast<size_t>(Index));
  }
  void SetFieldValue(int Index, const QVariant &Value) override {
    if (FState == TInfeedDataSetState::dsBrowse)
      throw Exception(QStringLiteral("Dataset not in edit or insert mode"));
    FBuffer.at(static_cast<size_t>(Index)) = Stored(FFields.at(Index).Type, Value);
  }

  // Key fields are separated by semicolons. A single name takes KeyValues as one value, while
  // "a;b" needs a list of two. Values are compared as text, and a null counts as empty. The first
  // matching row becomes current; without a match the cursor stays where it was.
  bool Locate(const QString &KeyFields, const QVariant &KeyValues, bool CaseInsensitive) override {
    ++LocateCount;
    const QStringList names = KeyFields.split(QLatin1Char(';'));
    const QVariantList values = names.size() == 1 ? QVariantList{KeyValues} : KeyValues.toList();
    if (values.size() != names.size())
      throw Exception(QStringLiteral("Key values do not match the key fields"));
    std::vector<int> fields;
    for (const QString &name : names) {
      const int f = FindField(name);
      if (f < 0)
        throw Exception(QStringLiteral("Field '%1' not found").arg(name));
      fields.push_back(f);
    }
    for (size_t r = 0; r < Rows.size(); ++r) {
      bool match = true;
      for (size_t k = 0; k < fields.size() && match; ++k) {
        const QVariant &have = Rows[r][static_cast<size_t>(fields[k])];
        const QString a = have.isNull() ? QString() : TextOf(have);
        const QString b = values[static_cast<qsizetype>(k)].toString();
        match =
            QString::compare(a, b, CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
      }
      if (match) {
        FCurrent = static_cast<int>(r);
        return true;
      }
    }
    return false;
  }

  void DisableControls() override { ++DisableCount; }
  void EnableControls() override { ++EnableCount; }

  // Fills the table directly: required fields are not checked and PostCount does not rise. Missing
  // values stay null and surplus ones are ignored.
  void AddRow(const QVariantList &Values) {
    std::vector<QVariant> row(FFields.size());
    for (size_t i = 0; i < FFields.size() && i < static_cast<size_t>(Values.size()); ++i)
      row[i] = Stored(FFields[i].Type, Values[static_cast<qsizetype>(i)]);
    Rows.push_back(row);
    FCurrent = static_cast<int>(Rows.size()) - 1;
  }
  // An unknown field name gives -1, which at() rejects as out of range.
  const QVariant &Value(int Row, const QString &Field) const {
    return Rows.at(static_cast<size_t>(Row)).at(static_cast<size_t>(FindField(Field)));
  }

  std::vector<std::vector<QVariant>> Rows;
  int PostCount = 0;
  int CancelCount = 0;
  int LocateCount = 0;
  int DisableCount = 0;
  int EnableCount = 0;

private:
  static QString TextOf(const QVariant &V) {
    // Fifteen significant digits hide binary rounding, so 0.30000000000000004 compares as "0.3".
    if (V.typeId() == QMetaType::Double)
      return QString::number(V.toDouble(), 'g', 15);
    return V.toString();
  }

  // The value as the field's type keeps it.
  static QVariant Stored(TInfeedFieldType Type, const QVariant &Value) {
    // Invalid and null values both become a plain empty QVariant, which the isNull tests in Post
    // and Locate rely on.
    if (Value.isNull() || !Value.isValid())
      return QVariant();
    using F = TInfeedFieldType;
    switch (Type) {
    case F::ftDate:
      return Value.toDateTime().date();
    case F::ftTime:
      return Value.toDateTime().time();
    // The integer types share one 64-bit form, with no narrowing to the size of the field.
    case F::ftInteger:
    case F::ftSmallint:
    case F::ftLargeint:
      return Value.toLongLong();
    default:
      return Value;
    }
  }

  void Begin(TInfeedDataSetState State, int At) {
    // Each new record starts with one null per field, so nothing carries over from the record
    // before.
    FBuffer.assign(FFields.size(), QVariant());
    FState = State;
    FInsertAt = At;
  }

  std::vector<Field> FFields;
  TInfeedDataSetState FState = TInfeedDataSetState::dsBrowse;
  int FCurrent = -1;
  // Meaningful only in insert state, where Post reads it.
  int FInsertAt = 0;
  std::vector<QVariant> FBuffer;
};
