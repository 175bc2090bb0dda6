// The hex editor's data and editing rules under any sequence of keys: the
// first byte gives the length of the value, the bytes after the value are
// the keys (digit, character, Delete, Backspace, moves, selection, modes,
// undo). The cursor and the selection stay inside the data, and undoing
// every step gives the value back.

#include "platform/ui/HexEditGrid.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const int length = in.Byte() % 64;
  QByteArray value;
  for (int i = 0; i < length; ++i)
    value.append(char(in.Byte()));
  const QByteArray keys = in.Rest();
  THexEditData d;
  d.SetData(value);
  bool readOnly = false;
  for (const char k : keys) {
    const uint8_t key = uint8_t(k);
    const int arg = key >> 3;
    switch (key & 7) {
    case 0:
      d.TypeHex(QLatin1Char("0123456789abcdefg"[arg % 17]));
      break;
    case 1:
      d.TypeChar(QChar(0x20 + arg));
      break;
    case 2:
      d.DeleteForward();
      break;
    case 3:
      d.Backspace();
      break;
    case 4:
      d.MoveTo(d.Position() + arg % 8 - 4, arg & 8);
      break;
    case 5:
      d.Select(arg, d.DataSize() - arg % 4);
      break;
    case 6:
      d.Undo();
      break;
    default:
      if (arg % 3 == 0)
        d.SetInsertMode(!d.InsertMode());
      else if (arg % 3 == 1)
        d.SetInCharField(!d.InCharField());
      else
        d.SetReadOnlyView(readOnly = !readOnly);
    }
    fuzz::Check(d.Position() >= 0 && d.Position() <= d.DataSize(), "the cursor left the data");
    fuzz::Check(d.SelStart() >= 0 && d.SelStart() + d.SelCount() <= d.DataSize(),
                "the selection left the data");
    for (int r = d.CurrentRow() - 1; r <= d.CurrentRow() + 1; ++r)
      if (r >= 0 && r < d.RowCount())
        (void)(d.HexText(r) + d.CharText(r));
  }
  d.SetReadOnlyView(false);
  while (d.CanUndo())
    d.Undo();
  fuzz::Check(d.Data() == value, "undoing every step does not give the value back",
              QString::fromLatin1(d.Data().toHex()));
  return 0;
}
