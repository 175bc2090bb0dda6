/*
 * Evaluates the stored token bytes of a formula and returns its value as a QVariant.
 * CalculateFormula reads the tokens from left to right: operands go onto the stack of a
 * TxlsCalculator, and operators and functions pop their arguments from it and put a result back.
 * Errors travel as plain texts such as #REF!, references as lists of numbers, and a null value
 * means that nothing is there. Functions not worked out here go to the file's OnFunction handler
 * under their name from the table. What lies on top of the stack at the end is the answer.
 */
#include "importlib/xls/Infeed3XLSCalculate.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Infeed3Xls {

namespace {

// The position of a row is the function number found in the tokens, so rows must not be moved,
// removed or added in between: SIN is row 15, the number DoFunction tests for. Rows named by
// digits, such as 202, hold their place. The first number, Min, is also how many arguments
// CalculateFormula pops for a function whose token carries no count.
const TXLS_FUNCTION kFunctions[kFunctionCount] = {
    {"COUNT", 1, 99},
    {"IF", 2, 3},
    {"ISNA", 1, 1},
    {"ISERROR", 1, 1},
    {"SUM", 1, 99},
    {"AVERAGE", 1, 99},
    {"MIN", 1, 99},
    {"MAX", 1, 99},
    {"ROW", 0, 1},
    {"COLUMN", 0, 1},
    {"NA", 1, 1},
    {"NPV", 1, 99},
    {"STDEV", 1, 99},
    {"DOLLAR", 1, 2},
    {"FIXED", 1, 3},
    {"SIN", 1, 1},
    {"COS", 1, 1},
    {"TAN", 1, 1},
    {"ATAN", 1, 1},
    {"PI", 0, 0},
    {"SQRT", 1, 1},
    {"EXP", 1, 1},
    {"LN", 1, 1},
    {"LOG10", 1, 1},
    {"ABS", 1, 1},
    {"INT", 1, 1},
    {"SIGN", 1, 1},
    {"ROUND", 2, 2},
    {"LOOKUP", 3, 3},
    {"INDEX", 1, 3},
    {"REPT", 2, 2},
    {"MID", 1, 3},
    {"LEN", 1, 1},
    {"VALUE", 1, 1},
    {"TRUE", 0, 0},
    {"FALSE", 0, 0},
    {"AND", 1, 99},
    {"OR", 1, 99},
    {"NOT", 1, 1},
    {"MOD", 2, 2},
    {"DCOUNT", 3, 3},
    {"DSUM", 3, 3},
    {"DAVERAGE", 3, 3},
    {"DMIN", 3, 3},
    {"DMAX", 3, 3},
    {"DSTDEV", 3, 3},
    {"VAR", 1, 99},
    {"DVAR", 3, 3},
    {"TEXT", 2, 2},
    {"LINEST", 1, 4},
    {"TREND", 1, 4},
    {"LOGEST", 1, 4},
    {"GROWTH", 1, 4},
    {"GOTO", 1, 1},
    {"HALT", 1, 1},
    {"RETURN", 1, 1},
    {"PV", 2, 5},
    {"FV", 2, 5},
    {"NPER", 2, 5},
    {"PMT", 3, 5},
    {"RATE", 3, 5},
    {"MIRR", 3, 3},
    {"IRR", 1, 2},
    {"RAND", 0, 0},
    {"MATCH", 2, 3},
    {"DATE", 3, 3},
    {"TIME", 3, 3},
    {"DAY", 1, 1},
    {"MONTH", 1, 1},
    {"YEAR", 1, 1},
    {"WEEKDAY", 1, 2},
    {"HOUR", 1, 1},
    {"MINUTE", 1, 1},
    {"SECOND", 1, 1},
    {"NOW", 0, 0},
    {"AREAS", 1, 1},
    {"ROWS", 1, 1},
    {"COLUMNS", 1, 1},
    {"OFFSET", 2, 4},
    {"ABSREF", 1, 1},
    {"RELREF", 1, 1},
    {"ARGUMENT", 1, 1},
    {"SEARCH", 2, 3},
    {"TRANSPOSE", 1, 1},
    {"ERROR", 1, 1},
    {"STEP", 1, 1},
    {"TYPE", 1, 1},
    {"ECHO", 1, 1},
    {"SET.NAME", 1, 1},
    {"CALLER", 1, 1},
    {"DEREF", 1, 1},
    {"WINDOWS", 1, 1},
    {"SERIES", 1, 1},
    {"DOCUMENTS", 1, 1},
    {"ACTIVE.CELL", 1, 1},
    {"SELECTION", 1, 1},
    {"RESULT", 1, 1},
    {"ATAN2", 2, 2},
    {"ASIN", 1, 1},
    {"ACOS", 1, 1},
    {"CHOOSE", 2, 99},
    {"HLOOKUP", 3, 4},
    {"VLOOKUP", 3, 4},
    {"LINKS", 1, 1},
    {"INPUT", 1, 1},
    {"ISREF", 1, 1},
    {"GET.FORMULA", 1, 1},
    {"GET.NAME", 1, 1},
    {"SET.VALUE", 1, 1},
    {"LOG", 1, 2},
    {"EXEC", 1, 1},
    {"CHAR", 1, 1},
    {"LOWER", 1, 1},
    {"UPPER", 1, 1},
    {"PROPER", 1, 1},
    {"LEFT", 1, 2},
    {"RIGHT", 1, 2},
    {"EXACT", 2, 2},
    {"TRIM", 1, 1},
    {"REPLACE", 4, 4},
    {"SUBSTITUTE", 3, 4},
    {"CODE", 1, 1},
    {"NAMES", 1, 1},
    {"DIRECTORY", 1, 1},
    {"FIND", 2, 3},
    {"CELL", 2, 2},
    {"ISERR", 1, 1},
    {"ISTEXT", 1, 1},
    {"ISNUMBER", 1, 1},
    {"ISBLANK", 1, 1},
    {"T", 1, 1},
    {"N", 1, 1},
    {"FOPEN", 1, 1},
    {"FCLOSE", 1, 1},
    {"FSIZE", 1, 1},
    {"FREADLN", 1, 1},
    {"FREAD", 1, 1},
    {"FWRITELN", 1, 1},
    {"FWRITE", 1, 1},
    {"FPOS", 1, 1},
    {"DATEVALUE", 1, 1},
    {"TIMEVALUE", 1, 1},
    {"SLN", 3, 3},
    {"SYD", 3, 3},
    {"DDB", 3, 5},
    {"GET.DEF", 1, 1},
    {"REFTEXT", 1, 1},
    {"TEXTREF", 1, 1},
    {"INDIRECT", 1, 2},
    {"REGISTER", 1, 3},
    {"CALL", 1, 99},
    {"ADD.BAR", 1, 1},
    {"ADD.MENU", 1, 1},
    {"ADD.COMMAND", 1, 1},
    {"ENABLE.COMMAND", 1, 1},
    {"CHECK.COMMAND", 1, 1},
    {"RENAME.COMMAND", 1, 1},
    {"SHOW.BAR", 1, 1},
    {"DELETE.MENU", 1, 1},
    {"DELETE.COMMAND", 1, 1},
    {"GET.CHART.ITEM", 1, 1},
    {"DIALOG.BOX", 1, 1},
    {"CLEAN", 1, 1},
    {"MDETERM", 1, 1},
    {"MINVERSE", 1, 1},
    {"MMULT", 1, 1},
    {"FILES", 1, 1},
    {"IPMT", 4, 6},
    {"PPMT", 4, 6},
    {"COUNTA", 1, 99},
    {"CANCEL.KEY", 1, 1},
    {"FOR", 1, 1},
    {"WHILE", 1, 1},
    {"BREAK", 1, 1},
    {"NEXT", 1, 1},
    {"INITIATE", 1, 1},
    {"REQUEST", 1, 1},
    {"POKE", 1, 1},
    {"EXECUTE", 1, 1},
    {"TERMINATE", 1, 1},
    {"RESTART", 1, 1},
    {"HELP", 1, 1},
    {"GET.BAR", 1, 1},
    {"PRODUCT", 1, 99},
    {"FACT", 1, 1},
    {"GET.CELL", 1, 1},
    {"GET.WORKSPACE", 1, 1},
    {"GET.WINDOW", 1, 1},
    {"GET.DOCUMENT", 1, 1},
    {"DPRODUCT", 3, 3},
    {"ISNONTEXT", 1, 1},
    {"GET.NOTE", 1, 1},
    {"NOTE", 1, 1},
    {"STDEVP", 1, 99},
    {"VARP", 1, 99},
    {"DSTDEVP", 3, 3},
    {"DVARP", 3, 3},
    {"TRUNC", 1, 2},
    {"ISLOGICAL", 1, 1},
    {"DCOUNTA", 3, 3},
    {"DELETE.BAR", 1, 1},
    {"UNREGISTER", 1, 1},
    {"202", 1, 1},
    {"203", 1, 1},
    {"USDOLLAR", 1, 1},
    {"FINDB", 1, 1},
    {"SEARCHB", 1, 1},
    {"REPLACEB", 1, 1},
    {"LEFTB", 1, 1},
    {"RIGHTB", 1, 1},
    {"MIDB", 1, 1},
    {"LENB", 1, 1},
    {"ROUNDUP", 1, 2},
    {"ROUNDDOWN", 1, 2},
    {"ASC", 1, 1},
    {"DBCS", 1, 1},
    {"RANK", 2, 3},
    {"217", 1, 1},
    {"218", 1, 1},
    {"ADDRESS", 2, 5},
    {"DAYS360", 2, 3},
    {"TODAY", 0, 0},
    {"VDB", 5, 7},
    {"ELSE", 1, 1},
    {"ELSE.IF", 1, 1},
    {"END.IF", 1, 1},
    {"FOR.CELL", 1, 1},
    {"MEDIAN", 1, 99},
    {"SUMPRODUCT", 2, 99},
    {"SINH", 1, 1},
    {"COSH", 1, 1},
    {"TANH", 1, 1},
    {"ASINH", 1, 1},
    {"ACOSH", 1, 1},
    {"ATANH", 1, 1},
    {"DGET", 3, 3},
    {"CREATE.OBJECT", 1, 1},
    {"VOLATILE", 1, 1},
    {"LAST.ERROR", 1, 1},
    {"CUSTOM.UNDO", 1, 1},
    {"CUSTOM.REPEAT", 1, 1},
    {"FORMULA.CONVERT", 1, 1},
    {"GET.LINK.INFO", 1, 1},
    {"TEXT.BOX", 1, 1},
    {"INFO", 1, 1},
    {"GROUP", 1, 1},
    {"GET.OBJECT", 1, 1},
    {"DB", 4, 5},
    {"PAUSE", 1, 1},
    {"249", 1, 1},
    {"250", 1, 1},
    {"RESUME", 1, 1},
    {"FREQUENCY", 2, 2},
    {"ADD.TOOLBAR", 1, 1},
    {"DELETE.TOOLBAR", 1, 1},
    {"255", 1, 1},
    {"RESET.TOOLBAR", 1, 1},
    {"EVALUATE", 1, 1},
    {"GET.TOOLBAR", 1, 1},
    {"GET.TOOL", 1, 1},
    {"SPELLING.CHECK", 1, 1},
    {"ERROR.TYPE", 1, 1},
    {"APP.TITLE", 1, 1},
    {"WINDOW.TITLE", 1, 1},
    {"SAVE.TOOLBAR", 1, 1},
    {"ENABLE.TOOL", 1, 1},
    {"PRESS.TOOL", 1, 1},
    {"REGISTER.ID", 1, 1},
    {"GET.WORKBOOK", 1, 1},
    {"AVEDEV", 1, 99},
    {"BETADIST", 3, 5},
    {"GAMMALN", 1, 1},
    {"BETAINV", 1, 1},
    {"BINOMDIST", 3, 5},
    {"CHIDIST", 1, 1},
    {"CHIINV", 2, 2},
    {"COMBIN", 2, 2},
    {"CONFIDENCE", 3, 3},
    {"CRITBINOM", 3, 3},
    {"EVEN", 1, 1},
    {"EXPONDIST", 3, 3},
    {"FDIST", 3, 3},
    {"FINV", 3, 3},
    {"FISHER", 1, 1},
    {"FISHERINV", 1, 1},
    {"FLOOR", 2, 2},
    {"GAMMADIST", 4, 4},
    {"GAMMAINV", 3, 3},
    {"CEILING", 2, 2},
    {"HYPGEOMDIST", 4, 4},
    {"LOGNORMDIST", 3, 3},
    {"LOGINV", 3, 3},
    {"NEGBINOMDIST", 3, 3},
    {"NORMDIST", 4, 4},
    {"NORMSDIST", 1, 1},
    {"NORMINV", 3, 3},
    {"NORMSINV", 1, 1},
    {"STANDARDIZE", 1, 1},
    {"ODD", 1, 1},
    {"PERMUT", 2, 2},
    {"POISSON", 3, 3},
    {"TDIST", 3, 3},
    {"WEIBULL", 4, 4},
    {"SUMXMY2", 2, 2},
    {"SUMX2MY2", 2, 2},
    {"SUMX2PY2", 2, 2},
    {"CHITEST", 2, 2},
    {"CORREL", 2, 2},
    {"COVAR", 2, 2},
    {"FORECAST", 3, 3},
    {"FTEST", 2, 2},
    {"INTERCEPT", 2, 2},
    {"PEARSON", 2, 2},
    {"RSQ", 2, 2},
    {"STEYX", 2, 2},
    {"SLOPE", 2, 2},
    {"TTEST", 4, 4},
    {"PROB", 3, 4},
    {"DEVSQ", 1, 99},
    {"GEOMEAN", 1, 99},
    {"HARMEAN", 1, 99},
    {"SUMSQ", 1, 99},
    {"KURT", 1, 99},
    {"SKEW", 1, 99},
    {"ZTEST", 2, 3},
    {"LARGE", 2, 2},
    {"SMALL", 2, 2},
    {"QUARTILE", 2, 2},
    {"PERCENTILE", 2, 2},
    {"PERCENTRANK", 2, 3},
    {"MODE", 1, 99},
    {"TRIMMEAN", 2, 2},
    {"TINV", 2, 2},
    {"333", 1, 1},
    {"MOVIE.COMMAND", 1, 1},
    {"GET.MOVIE", 1, 1},
    {"CONCATENATE", 1, 99},
    {"POWER", 2, 2},
    {"PIVOT.ADD.DATA", 1, 1},
    {"GET.PIVOT.TABLE", 1, 1},
    {"GET.PIVOT.FIELD", 1, 1},
    {"GET.PIVOT.ITEM", 1, 1},
    {"RADIANS", 1, 1},
    {"DEGREES", 1, 1},
    {"SUBTOTAL", 2, 99},
    {"SUMIF", 2, 3},
    {"COUNTIF", 2, 2},
    {"COUNTBLANK", 1, 1},
    {"SCENARIO.GET", 1, 1},
    {"OPTIONS.LISTS.GET", 1, 1},
    {"ISPMT", 1, 1},
    {"DATEDIF", 1, 1},
    {"DATESTRING", 1, 1},
    {"NUMBERSTRING", 1, 1},
    {"ROMAN", 1, 2},
    {"OPEN.DIALOG", 1, 1},
    {"SAVE.DIALOG", 1, 1},
    {"VIEW.GET", 1, 1},
    {"GETPIVOTDATA", 2, 99},
    {"HYPERLINK", 1, 2},
    {"PHONETIC", 1, 1},
    {"AVERAGEA", 1, 99},
    {"MAXA", 1, 99},
    {"MINA", 1, 99},
    {"STDEVPA", 1, 99},
    {"VARPA", 1, 99},
    {"STDEVA", 1, 99},
    {"VARA", 1, 99},
};

// These numbers must agree with the first rows of kFunctions. DoVarFunction takes fidMax as the
// last one it handles, so raising that limit calls for a new case in its switch, whose default
// serves MIN and MAX.
enum { fidCount = 0, fidIf, fidIsNa, fidIsError, fidSum, fidAverage, fidMin, fidMax };

// A reference is a list with the column first: column and row for a cell, or first column, first
// row, last column and last row for an area. One more number at the end names the worksheet, so
// the length alone tells the four forms apart.
bool IsReference(const QVariant &v) {
  return v.typeId() == QMetaType::QVariantList;
}

// TRUE and FALSE count as numbers here, 1 and 0 in sums, while a text made of digits does not.
bool IsNumber(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::Double:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::Bool:
    return true;
  default:
    return false;
  }
}

bool IsText(const QVariant &v) {
  return v.typeId() == QMetaType::QString;
}

// The calculator's stack and the formula's context.
class TxlsCalculator {
public:
  TxlsCalculator(TxlsFile &file, int sheet, const TbiffCell &cell)
      : FFile(file), FSheet(sheet), FCell(cell) {}

  void Push(const QVariant &v) { FStack.push_back(v); }
  QVariant Pop() {
    // An empty stack gives an invalid QVariant instead of an error; Arith counts it as 0, and MIN
    // and MAX pass over it.
    if (FStack.empty())
      return QVariant();
    QVariant v = FStack.back();
    FStack.pop_back();
    return v;
  }
  int Size() const { return int(FStack.size()); }

  void DoOperator(quint8 op) {
    if (op == 0x12 || op == 0x13) {
      if (FStack.empty())
        return;
      if (op == 0x13) {
        const QVariant v = Pop();
        // A number is negated directly; anything else goes through Arith, which turns the text 5
        // into -5 and a text that is no number into #VALUE!.
        Push(IsNumber(v) ? QVariant(-v.toDouble()) : Arith(QVariant(0), v, u'-'));
      }
      return;
    }
    if (Size() < 2)
      return;
    const QVariant right = Pop();
    const QVariant left = Pop();
    switch (op) {
    case 0x03:
      Push(Arith(left, right, u'+'));
      break;
    case 0x04:
      Push(Arith(left, right, u'-'));
      break;
    case 0x05:
      Push(Arith(left, right, u'*'));
      break;
    case 0x06:
      Push(Arith(left, right, u'/'));
      break;
    case 0x07:
      Push(Arith(left, right, u'^'));
      break;
    case 0x08:
      Push(IsText(left) && IsText(right) ? QVariant(left.toString() + right.toString())
                                         : QVariant(QStringLiteral("#VALUE!")));
      break;
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E: {
      // One comparison serves all six operators, since only its sign matters. The result goes on
      // the stack as a Bool, the type IF looks for.
      const int c = Compare(left, right);
      const bool r = op == 0x09   ? c < 0
                     : op == 0x0A ? c <= 0
                     : op == 0x0B ? c == 0
                     : op == 0x0C ? c >= 0
                     : op == 0x0D ? c > 0
                                  : c != 0;
      Push(r);
      break;
    }
    default:
      Push(QVariant()); // intersection, union, range, percent: not computed
    }
  }

  bool DoFunction(int id) {
    if (id < 15 || id > 17)
      return false;
    if (FStack.empty())
      return true;
    const double x = Pop().toDouble();
    Push(id == 15 ? std::sin(x) : id == 16 ? std::cos(x) : std::tan(x));
    return true;
  }

  bool DoVarFunction(int id, int count) {
    // Refusing comes before any argument is popped, because CallExternalFunction must still find
    // them all on the stack.
    if (id < 0 || id > fidMax)
      return false;
    // The last argument lies on top, so the array is filled from its end and args[0] is the first
    // one written in the formula.
    std::vector<QVariant> args(count);
    for (int i = count - 1; i >= 0; --i)
      args[i] = Pop();
    switch (id) {
    case fidCount: {
      int n = 0;
      for (const QVariant &a : args) {
        if (IsReference(a))
          n += CellCount(a, true);
        else if (IsNumber(a))
          ++n;
      }
      Push(n);
      break;
    }
    case fidIf: {
      // Both branches have been worked out by now, so IF merely picks one. Without a third
      // argument a failed condition gives FALSE.
      const QVariant otherwise = count >= 3 ? args[2] : QVariant(false);
      Push(args.size() > 0 && args[0].typeId() == QMetaType::Bool && args[0].toBool()
               ? (count >= 2 ? args[1] : QVariant())
               : otherwise);
      break;
    }
    case fidIsNa:
      Push(count > 0 && IsText(args[0]) && args[0].toString() == u"#N/A");
      break;
    case fidIsError: {
      bool error = false;
      if (count > 0 && IsText(args[0]))
        for (quint8 code : {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A})
          error = error || args[0].toString() == ErrorCodeToText(code);
      Push(error);
      break;
    }
    case fidSum: {
      QVariant total = 0.0;
      // Once an argument turns the total into #VALUE!, it stays so, because Arith cannot read that
      // text as a number in the next round.
      for (const QVariant &a : args)
        total = Arith(total, IsReference(a) ? Accumulate(a, fidSum) : a, u'+');
      Push(total);
      break;
    }
    case fidAverage: {
      double total = 0;
      int n = 0;
      for (const QVariant &a : args) {
        if (IsReference(a)) {
          n += CellCount(a, false);
          total += Accumulate(a, fidSum).toDouble();
        } else if (IsNumber(a)) {
          ++n;
          total += a.toDouble();
        }
      }
      // No value to average: the spreadsheet's own answer, not a division by 0.
      Push(n == 0 ? QVariant(QStringLiteral("#DIV/0!")) : QVariant(total / n));
      break;
    }
    default: { // MIN, MAX
      QVariant best;
      for (const QVariant &a : args) {
        const QVariant v = IsReference(a) ? Accumulate(a, id) : a;
        if (!v.isValid() || v.isNull())
          continue; // an empty argument takes no part
        if (!best.isValid() || (id == fidMin ? Compare(v, best) < 0 : Compare(v, best) > 0))
          best = v;
      }
      Push(best);
    }
    }
    return true;
  }

  // SUM, MIN or MAX over the reference on top of the stack.
  void DoOptimizedFunction(int id) {
    if (id != fidSum && id != fidMin && id != fidMax)
      return;
    const QVariant top = Pop();
    if (IsReference(top)) {
      Push(Accumulate(top, id));
      return;
    }
    if (top.typeId() != QMetaType::Double && top.typeId() != QMetaType::QDateTime)
      throw ExlsFileError(QStringLiteral("Invalid Reference(Area) argument"));
    Push(top);
  }

  // id indexes kFunctions unchecked, so callers must test it against kFunctionCount first, as
  // CalculateFormula does.
  void CallExternalFunction(int id, int count) {
    QVariantList args;
    for (int i = 0; i < count; ++i)
      args.prepend(Pop());
    QVariant result;
    // Without a handler the result stays null but is still pushed, so operators that follow find
    // the number of operands they expect.
    if (FFile.OnFunction)
      FFile.OnFunction(&FFile, QString::fromLatin1(kFunctions[id].Name), args, result);
    Push(result);
  }

  const TxlsFile &File() const { return FFile; }
  const TbiffCell &Cell() const { return FCell; }
  int SheetIndex() const { return FSheet; }

private:
  static QVariant Arith(const QVariant &a, const QVariant &b, QChar op) {
    // A null operand counts as 0 and a text that reads as a number counts as that number, so the
    // text 5 plus 2 gives 7. Other texts, errors among them, give #VALUE!.
    bool okA = true, okB = true;
    const double x = a.isNull() ? 0 : a.toDouble(&okA);
    const double y = b.isNull() ? 0 : b.toDouble(&okB);
    if (!okA || !okB)
      return QStringLiteral("#VALUE!");
    switch (op.unicode()) {
    case u'+':
      return x + y;
    case u'-':
      return x - y;
    case u'*':
      return x * y;
    case u'/':
      // Floating point division by 0 would give infinity or NaN, so the error text is returned
      // instead.
      return y == 0 ? QVariant(QStringLiteral("#DIV/0!")) : QVariant(x / y);
    default:
      return std::pow(x, y);
    }
  }

  static int Compare(const QVariant &a, const QVariant &b) {
    // Null stands for 0 beside a number. Otherwise both sides are compared as texts without regard
    // to case, so ABC equals abc. Callers may use only the sign, as QString::compare is not bound
    // to -1 and 1.
    if ((IsNumber(a) || a.isNull()) && (IsNumber(b) || b.isNull())) {
      const double x = a.toDouble(), y = b.toDouble();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
  }

  // The worksheet a reference names: its own or the formula's.
  const TxlsWorkSheet &SheetOf(const QVariantList &ref) const {
    // Only the odd lengths, 3 and 5, carry a worksheet number at the end; the others mean the
    // sheet of the formula.
    const int sheet = (ref.size() == 3 || ref.size() == 5) ? ref.back().toInt() : FSheet;
    if (sheet < 0 || sheet >= FFile.SheetCount())
      throw ExlsFileError(QStringLiteral("Invalid Reference(Area) argument"));
    return FFile.Sheet(sheet);
  }

  int CellCount(const QVariant &v, bool countError) const {
    const QVariantList ref = v.toList();
    if (ref.size() == 2 || ref.size() == 3)
      return 1;
    // Both corners belong to the area, hence the + 1: B2:B5 is {1, 1, 1, 4} and gives 1 * 4 = 4
    // cells.
    if (ref.size() == 4 || ref.size() == 5)
      return (ref[2].toInt() - ref[0].toInt() + 1) * (ref[3].toInt() - ref[1].toInt() + 1);
    if (countError)
      throw ExlsFileError(QStringLiteral("Invalid variant array size"));
    throw Exception(QStringLiteral("Invalid variant array size"));
  }

  // The numeric cells of a reference, added or compared.
  QVariant Accumulate(const QVariant &v, int id) const {
    const QVariantList ref = v.toList();
    int c1, r1, c2, r2;
    if (ref.size() == 2 || ref.size() == 3) {
      c1 = c2 = ref[0].toInt();
      r1 = r2 = ref[1].toInt();
    } else if (ref.size() == 4 || ref.size() == 5) {
      c1 = ref[0].toInt();
      r1 = ref[1].toInt();
      c2 = ref[2].toInt();
      r2 = ref[3].toInt();
    } else {
      throw ExlsFileError(QStringLiteral("Invalid Reference(Area) argument"));
    }
    const TxlsWorkSheet &sheet = SheetOf(ref);
    QVariant value;
    // Tells whether value holds a number from a cell yet. Until then a missing cell sets value to
    // 0, and the first number replaces it, so a missing cell followed by 5 and 3 gives 3 for
    // fidMin and not 0.
    bool counted = false;
    for (int c = c1; c <= c2; ++c)
      for (int r = r1; r <= r2; ++r) {
        // GetCells takes the row first, while references hold the column first.
        const TbiffCell *cell = sheet.GetCells(r, c);
        if (!cell) {
          if (!counted)
            value = 0;
          continue;
        }
        // Cells of other types are passed over. If no cell is missing and none is numeric, value
        // stays invalid, which Arith takes as 0 and MIN and MAX ignore.
        if (cell->CellType() != bctNumeric)
          continue;
        const double x = cell->AsFloat();
        if (!counted) {
          value = x;
          counted = true;
        } else if (id == fidSum) {
          value = value.toDouble() + x;
        } else if (id == fidMin ? x < value.toDouble() : x > value.toDouble()) {
          value = x;
        }
      }
    return value;
  }

  TxlsFile &FFile;
  int FSheet;
  const TbiffCell &FCell;
  std::vector<QVariant> FStack;
};

quint16 Word(const QByteArray &t, int at) {
  // Token data that ends too early raises an error here instead of being read past its end.
  if (at + 2 > t.size())
    throw ExlsFileError(QStringLiteral("Error reading record"));
  return qFromLittleEndian<quint16>(t.constData() + at);
}

// A relative reference's cell: column bits 0-7 and row, as offsets from the
// formula's cell where the column field's flag bits say so.
QVariantList ResolveRelativeRef(quint16 rowField, quint16 colField, const TbiffCell &cell) {
  // The low byte is a signed offset when 0x4000 is set, and 0x8000 makes the row field an offset
  // too. For a cell in column 3 and row 9, rowField 0xFFFE with colField 0xC0FF gives column 2 and
  // row 7.
  const int col = (colField & 0x4000) ? cell.Col() + qint8(colField & 0xFF) : (colField & 0xFF);
  const int row = (colField & 0x8000) ? cell.Row() + qint16(rowField) : rowField;
  return {col, row};
}

} // namespace

// There is no range check: number must lie between 0 and kFunctionCount - 1.
const TXLS_FUNCTION &FunctionTable(int number) {
  return kFunctions[number];
}

QVariant CalculateFormula(TxlsFile &file, int sheetIndex, const TbiffCell &cell,
                          const QByteArray &t) {
  TxlsCalculator calc(file, sheetIndex, cell);
  const int size = int(t.size());
  int pos = 0;
  // Each branch must move pos past its token and the data behind it or leave the loop, as tokens
  // have no common length; a wrong step would take data bytes for tokens. Where a branch breaks
  // off on data cut short, the value then on top of the stack becomes the result.
  while (pos < size) {
    const quint8 token = quint8(t[pos]);
    if (token == 0x00)
      break;
    if (token == 0x01) {
      calc.Push(QStringLiteral("<Shared>"));
      pos += 5;
    } else if (token >= 0x03 && token <= 0x14) {
      calc.DoOperator(token);
      pos += 1;
    } else if (token == 0x15 || token == 0x16) {
      pos += 1;
    } else if (token == 0x17) {
      if (pos + 3 > size)
        break;
      const int count = quint8(t[pos + 1]);
      const bool wide = t[pos + 2] != 0;
      QString text;
      // count is in characters, so a wide text takes two bytes for each. The test looks at the
      // last byte of the character, and a text cut short is kept as far as it goes.
      for (int i = 0; i < count && pos + 3 + (wide ? 2 * i + 1 : i) < size; ++i)
        text += wide ? QChar(qFromLittleEndian<quint16>(t.constData() + pos + 3 + 2 * i))
                     : QChar(quint8(t[pos + 3 + i]));
      calc.Push(text);
      pos += 3 + (wide ? 2 * count : count);
    } else if (token == 0x19) {
      if (pos + 2 > size)
        break;
      const quint8 flags = quint8(t[pos + 1]);
      // The token takes 4 bytes, and with flag 0x04 more data follows whose size depends on the
      // word at pos + 2: the value 3 gives 4 + 2 * 4 = 12 bytes.
      int n = 4;
      if (flags & 0x04)
        n += 2 * (Word(t, pos + 2) + 1);
      if (flags & 0x10)
        calc.DoOptimizedFunction(fidSum);
      pos += n;
    } else if (token == 0x1A) {
      pos += 11;
    } else if (token == 0x1B) {
      pos += 5;
    } else if (token == 0x1C || token == 0x1D) {
      if (pos + 2 > size)
        break;
      const quint8 b = quint8(t[pos + 1]);
      calc.Push(token == 0x1C ? QVariant(ErrorCodeToText(b)) : QVariant(b != 0));
      pos += 2;
    } else if (token == 0x1E) {
      calc.Push(int(Word(t, pos + 1)));
      pos += 3;
    } else if (token == 0x1F) {
      if (pos + 9 > size)
        break;
      double v;
      std::memcpy(&v, t.constData() + pos + 1, 8);
      calc.Push(v);
      pos += 9;
    } else if (token == 0x20 || token == 0x40 || token == 0x60) {
      // From here on tokens come in threes that lie 0x20 apart and are handled alike.
      pos += 8;
    } else if (token == 0x21 || token == 0x41 || token == 0x61) {
      // This token carries no argument count, so Min from the table says how many to pop: number
      // 24, ABS, takes one and goes to the handler. A number outside the table pushes a marker
      // text.
      const int id = Word(t, pos + 1);
      if (id >= kFunctionCount)
        calc.Push(QStringLiteral("?<%1>?").arg(id));
      else if (!calc.DoFunction(id))
        calc.CallExternalFunction(id, kFunctions[id].Min);
      pos += 3;
    } else if (token == 0x22 || token == 0x42 || token == 0x62) {
      if (pos + 4 > size)
        break;
      const int count = quint8(t[pos + 1]) & 0x7F;
      const int id = Word(t, pos + 2) & 0x7FFF;
      // SUM, number 4, is worked out by DoVarFunction; for a number such as 13, DOLLAR, it returns
      // false and the handler gets the arguments.
      if (id < kFunctionCount && !(id <= 25 && calc.DoVarFunction(id, count)))
        calc.CallExternalFunction(id, count);
      pos += 4;
    } else if (token == 0x23 || token == 0x43 || token == 0x63) {
      const int number = Word(t, pos + 1);
      const auto &names = file.Globals().Names;
      // Names are numbered from 1 in the token and from 0 in the list. An unknown number pushes an
      // empty text.
      calc.Push(number >= 1 && number <= int(names.size()) ? names[number - 1].Name : QString());
      pos += 5;
    } else if (token == 0x24 || token == 0x44 || token == 0x64) {
      // A single cell is read at once and its value pushed, while an area is pushed as a reference
      // for the functions to walk. The mask drops the two flag bits at the top of the column
      // field.
      const TbiffCell *ref =
          file.Sheet(sheetIndex).GetCells(Word(t, pos + 1), Word(t, pos + 3) & 0x3FFF);
      calc.Push(ref && ref->CellType() == bctNumeric ? QVariant(ref->AsFloat()) : QVariant(0));
      pos += 5;
    } else if (token == 0x25 || token == 0x45 || token == 0x65) {
      // The token stores both rows and then both columns; the list needs column and row of each
      // corner in turn. For B2:B5 the words 1, 4, 1, 1 become {1, 1, 1, 4}.
      calc.Push(QVariantList{Word(t, pos + 5) & 0x3FFF, Word(t, pos + 1), Word(t, pos + 7) & 0x3FFF,
                             Word(t, pos + 3)});
      pos += 9;
    } else if (token == 0x2A || token == 0x4A || token == 0x6A) {
      calc.Push(QStringLiteral("#REF!"));
      pos += 5;
    } else if (token == 0x2B || token == 0x4B || token == 0x6B) {
      calc.Push(QStringLiteral("#REF!"));
      pos += 9;
    } else if (token == 0x2C || token == 0x4C || token == 0x6C) {
      calc.Push(ResolveRelativeRef(Word(t, pos + 1), Word(t, pos + 3), cell));
      pos += 5;
    } else if (token == 0x2D || token == 0x4D || token == 0x6D) {
      // The first corner takes its row from pos + 1 and its column from pos + 5, the second from
      // pos + 3 and pos + 7. Each is resolved on its own, as one may be relative and the other
      // fixed.
      const QVariantList a = ResolveRelativeRef(Word(t, pos + 1), Word(t, pos + 5), cell);
      const QVariantList b = ResolveRelativeRef(Word(t, pos + 3), Word(t, pos + 7), cell);
      calc.Push(QVariantList{a[0], a[1], b[0], b[1]});
      pos += 9;
    } else if (token == 0x3A || token == 0x3C || token == 0x5A || token == 0x5C || token == 0x7A ||
               token == 0x7C) {
      pos += 7;
    } else {
      // The length of an unknown token is unknown too, so reading cannot go on. The text pushed
      // here, Unknown ptg[02] for the byte 0x02, becomes the result of the whole formula.
      calc.Push(QStringLiteral("Unknown ptg[%1]")
                    .arg(QString::number(token, 16).rightJustified(2, u'0').toUpper()));
      break;
    }
  }
  // Values left below the top are dropped with the calculator. An empty stack gives an invalid
  // QVariant.
  return calc.Pop();
}

} // namespace Infeed3Xls
