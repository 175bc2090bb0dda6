#pragma once

// The expression language of dataset filters and check constraints:
// constants, variables (field names), function calls, arithmetic,
// comparison, logical operators and the LIKE and STARTING string matches,
// with SQL-like NULL propagation. An expression compiles once into a
// postfix list and is then evaluated on a stack of variants as often as
// needed, with fresh variable values each time.
//
// The compiled list, the stack and the variable and function tables have
// fixed sizes; a full table is an error, never an overrun.

#include "dataaccess/components/ZTableInfo.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QVariant>

#include <functional>

class TZParser;

class EParseException : public Exception {
public:
  using Exception::Exception;
};

enum TParseItemType { ptFunction, ptVariable, ptDelim, ptString, ptInteger, ptFloat, ptBoolean };

struct TParseItem {
  QVariant ItemValue;
  TParseItemType ItemType = ptDelim;
};

// A function of the language. On entry the top of the parser's stack holds
// the argument count, below it the arguments (the last one on top); the
// handler pops the count and exactly its arguments.
using TParseFunc = std::function<QVariant(TZParser *Sender)>;

struct TParseVar {
  QString VarName; // upper case
  QVariant VarValue;
};

struct TParseFuncRec {
  QString FuncName; // upper case
  TParseFunc FuncPtr;
};

constexpr int MaxParseItems = 101;
constexpr int MaxParseStack = 100;
constexpr int MaxParseVars = 20;
constexpr int MaxParseFuncs = 20;

class TZParser : public TComponent {
  Q_OBJECT
  Q_PROPERTY(QString Equation READ Equation WRITE SetEquation)

public:
  explicit TZParser(QObject *AOwner = nullptr);
  ~TZParser() override;

  const QString &Equation() const { return FEquation; }
  // Compiles the text; variables of earlier texts stay registered.
  void SetEquation(const QString &Value);
  QVariant Evalute();
  void Clear();

  void Push(const QVariant &Value);
  QVariant Pop();

  QVariant GetVar(const QString &VarName) const;
  void SetVar(const QString &VarName, const QVariant &VarValue);
  QString GetVarName(int VarIndex) const;
  TParseFunc GetFunc(const QString &FuncName) const;
  void SetFunc(const QString &FuncName, const TParseFunc &FuncPtr);
  QString GetFuncName(int FuncIndex) const;

  int VarCount() const { return FVarCount; }
  int FuncCount() const { return FFuncCount; }
  int ParseCount() const { return FParseCount; }
  const TParseItem &ParseItem(int Index) const { return FParseItems[Index]; }
  TDatabaseType DatabaseType() const { return FDatabaseType; }
  void SetDatabaseType(TDatabaseType Value) { FDatabaseType = Value; }

  // The normal form a value is stored in; raises "Types mismatch".
  static QVariant NormalizeValue(const QVariant &Value);
  // The right operand brought to the type of the left one.
  static QVariant ConvertRight(const QVariant &Left, const QVariant &Right);
  // The operand as the right side of a boolean: whether it is not 0.
  static bool ToBoolean(const QVariant &Value);
  // Whole-text match with * ? and [sets]; both are compared in lower case.
  static bool MatchLike(const QString &Text, const QString &Pattern);

private:
  enum TTokenKind { tokEnd, tokOperator, tokInteger, tokFloat, tokString, tokBoolean, tokVariable };

  TTokenKind ReadToken(QString &Token);
  int Compile(int Level);
  void Emit(const QVariant &Value, TParseItemType Type);
  void CompileOperand(TTokenKind Kind, const QString &Token);
  QVariant Arithmetic(const QString &Op, const QVariant &Left, const QVariant &Right) const;
  QVariant Compare(const QString &Op, QVariant Left, QVariant Right, bool Trim) const;
  void RegisterBuiltIns();

  TParseItem FParseItems[MaxParseItems];
  int FParseCount = 0;
  int FErrCheck = 0;
  QString FEquation;
  QVariant FParseStack[MaxParseStack + 1];
  int FStackCount = 0;
  TParseVar FVars[MaxParseVars + 1];
  int FVarCount = 0;
  TParseFuncRec FFuncs[MaxParseFuncs + 1];
  int FFuncCount = 0;
  TDatabaseType FDatabaseType = dtUnknown;
  QString FBuffer; // the text still to compile
};
