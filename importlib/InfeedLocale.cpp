#include "importlib/InfeedLocale.h"

#include <QHash>

namespace {

const QHash<int, QString> &Texts() {
  static const QHash<int, QString> texts = {
      {36000, QStringLiteral("DataSet is not defined")},
      {36003, QStringLiteral("Unknown field type")},
      {36004, QStringLiteral("Wrong date format \"%s\"")},
      {36006, QStringLiteral("GridCaptionRow cannot be greater than GridStartRow")},
      {36010, QStringLiteral("DBGrid is not defined")},
      {36020, QStringLiteral("ListView is not defined")},
      {36030, QStringLiteral("StrinGrid is not defined")},
      {36050, QStringLiteral("File name is not specified")},
      {36060, QStringLiteral("File %s does not exist")},
      {36070, QStringLiteral("Map is empty")},
      {36090, QStringLiteral("Missing definition of map")},
      {36100,
       QStringLiteral("Column %s is defined in the MAP is not found in the import destination")},
      {36140, QStringLiteral("Key columns are not defined")},
      {36150, QStringLiteral("Key column %s is not found in the import destination")},
      {36280, QStringLiteral("True")},
      {36290, QStringLiteral("False")},
      {36300, QStringLiteral("Null")},
      {36840, QStringLiteral("%s - Import process started")},
      {36850, QStringLiteral("%s - Import process finished")},
      {36860, QStringLiteral("%d error(s) found")},
      {36870, QStringLiteral("No error found")},
      {38140, QStringLiteral("%s - Line %d: %s")},
      {38223, QStringLiteral("Map value %s is not valid")},
      {38224, QStringLiteral("The value \"%s\" is not a boolean value")},
      {38225, QStringLiteral("CSV parse error:")},
      {38226, QStringLiteral("Line: %d")},
      {38227, QStringLiteral("Column: %d")},
      {38228, QStringLiteral("Wrong number of columns")},
      {38229, QStringLiteral("Wrong format of column value")},
      {38230, QStringLiteral("Invalid character (HexCode = %.8x). Input file is invalid.")},
      {38231, QStringLiteral("Operation is not allowed in Active state.")},
      {38232, QStringLiteral("Operation is not allowed in Inactive state.")},
      {38233, QStringLiteral("Getting next line.")},
      {38234, QStringLiteral("Modifying %s input parameter.")},
      {38235, QStringLiteral("Getting %s property.")},
      {38236, QStringLiteral("Setting %s property.")},
  };
  return texts;
}

} // namespace

TInfeedLocale &TInfeedLocale::Instance() {
  static TInfeedLocale instance;
  return instance;
}

QString TInfeedLocale::BuiltInText(int ID) {
  return Texts().value(ID);
}

QString TInfeedLocale::LoadStr(int ID) const {
  const TLocalizeEvent hook = OnLocalize();
  if (hook) {
    QString answer;
    hook(ID, answer);
    if (!answer.isEmpty())
      return answer;
  }
  return BuiltInText(ID);
}

TInfeedLocale::TLocalizeEvent TInfeedLocale::OnLocalize() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FOnLocalize;
}

void TInfeedLocale::SetOnLocalize(TLocalizeEvent Handler) {
  std::lock_guard<std::mutex> guard(FLock);
  FOnLocalize = std::move(Handler);
}

QString LoadInfeedString(int ID) {
  return TInfeedLocale::Instance().LoadStr(ID);
}
