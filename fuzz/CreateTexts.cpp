// The server's CREATE PROCEDURE / CREATE FUNCTION texts (the first option
// byte picks the kind): the header is read to parameters, or the reader
// says that it cannot read it; a header written from parameters read whole
// reads back to the same parameters and is written again as it was. The
// body found lies inside the text.

#include "metadata/MySQLMetaObjects.h"
#include "tests/metadata/RoutineHeaderText.h"

#include "fuzz/FuzzSupport.h"

#include <QStringList>

namespace {

// Everything of the parameters but their sizes and precisions: the writer
// leaves out a size or a precision that a type takes none of (a text may
// give INT a scale, DATE a size), so those are compared as written.
QString ParamsText(const TMyParameters &params, const TMyReturnParameter &ret) {
  QStringList out;
  for (int i = 0; i < params.Count(); ++i) {
    const TMyParameter *p = params.GetItems(i);
    out << QStringLiteral("%1|%2|%3|%4|%5|%6")
               .arg(TMyParameter::GetParamTypeAsString(p->ParamType), p->Name,
                    TMyField::GetFieldTypeAsString(p->DataType), p->DataEnum,
                    QString::number(p->Flags), p->Charset);
  }
  out << QStringLiteral("%1|%2|%3|%4")
             .arg(TMyField::GetFieldTypeAsString(ret.DataType), ret.DataEnum,
                  QString::number(ret.Flags), ret.Charset);
  return out.join(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const bool function = in.Flag();
  const QString text = in.Text();
  const QString body = TMyStoredObject::BodyFromCreateText(text, function);
  fuzz::Check(body.isEmpty() || text.contains(body.trimmed()), "the body comes from the text",
              text);
  TMyParameters params;
  TMyReturnParameter ret;
  bool returnRead = false;
  const bool read = ParseMyRoutineHeader(text, function, params, &ret, &returnRead);
  if (!read || !returnRead)
    return 0;
  const QString first = ParamsText(params, ret);
  const QString written = WrittenRoutineHeader(function, params, ret);
  TMyParameters again;
  TMyReturnParameter againRet;
  bool againReturnRead = false;
  const bool againRead =
      ParseMyRoutineHeader(written, function, again, &againRet, &againReturnRead);
  fuzz::Check(againRead && againReturnRead,
              "a header written from parameters read whole is refused",
              text + QStringLiteral("\n---\n") + written);
  fuzz::Check(ParamsText(again, againRet) == first,
              "a header written from its parameters reads back other parameters",
              text + QStringLiteral("\n---\n") + written + QStringLiteral("\n---\n") + first +
                  QStringLiteral("\n---\n") + ParamsText(again, againRet));
  // The sizes and precisions written are read back as written.
  const QString rewritten = WrittenRoutineHeader(function, again, againRet);
  fuzz::Check(rewritten == written, "a written header reads back to another header",
              text + QStringLiteral("\n---\n") + written + QStringLiteral("\n---\n") + rewritten);
  return 0;
}
