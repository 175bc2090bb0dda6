/*
 * Decodes bytes of a given character set into UTF-16, either through a seekable stream or in one
 * call, and guesses the set of an unlabelled stream. In the stream, Read, Seek and Size first
 * check that the source has not been moved, then go through DoSeek or Advance, which decodes from
 * a cached window of source bytes. Character position, byte position and a pending low surrogate
 * form one state and must change together. Beacons pair character and byte positions so that a
 * seek need not decode from the start. The free functions and the detector use the same codec
 * choice but keep no state in the stream class.
 */
#include "foundation/core/EncoderStream.h"

#include "foundation/core/StrConcatenator.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The codec a decoding stream uses: UTF-16 LE for ctUndefined and
// ctUnicode, the system encoding for ctAscii, null for the sets without any.
const TCharsetCodec *StreamCodec(TCharsetType &charset) {
  // Charset is changed in place, so the callers' later tests, such as the one for the UTF-8 mark,
  // see the resolved set and not ctAscii. This must come first, because the system encoding then
  // goes through the checks below as well.
  if (charset == ctAscii)
    charset = GetSystemEncoding();
  if (charset == ctUndefined || charset == ctUnicode)
    return &GetCharsetCodec(ctUnicode);
  if (charset == ctUtf16 || charset == ctUtf32 || charset == ctBase64)
    return nullptr;
  return &GetCharsetCodec(charset);
}

[[noreturn]] void RaiseCodePageNotDefined() {
  throw Exception(QStringLiteral("Code page is not defined"));
}

// Turns big-endian units into host order after a little-endian decode: 0x4100 becomes 0x0041. The
// cast drops the bits that the left shift pushes above 16.
void SwapUnits(char16_t *units, qint64 count) {
  for (qint64 i = 0; i < count; ++i)
    units[i] = char16_t((units[i] >> 8) | (units[i] << 8));
}

// Repeats short reads until count bytes have arrived or the stream gives nothing more. Callers
// rely on this: a result below count is taken to mean the end of the source.
qint64 ReadFully(TStream *stream, char *buffer, qint64 count) {
  qint64 done = 0;
  while (done < count) {
    const qint64 n = stream->Read(buffer + done, count - done);
    if (n <= 0)
      break;
    done += n;
  }
  return done;
}

} // namespace

// A set without a codec does not fail here; Read, Seek and Size raise later. FCharset is passed by
// reference, so Charset() reports the resolved set. FFixedSize must be known before Reset, which
// computes the size from it.
TEncoderStream::TEncoderStream(TStream *Source, TCharsetType Charset)
    : FSource(Source), FCharset(Charset) {
  FCodec = StreamCodec(FCharset);
  if (FCodec)
    FFixedSize = FCodec->FixedCharSize();
  if (FSource)
    Reset();
}

TEncoderStream::~TEncoderStream() = default;

void TEncoderStream::SetKeepUndecodableBytes(bool Value) {
  if (FCharset == ctUtf8)
    FCodec = Value ? &ByteKeepingUtf8Codec() : &GetCharsetCodec(ctUtf8);
}

std::unique_ptr<TEncoderStream> TEncoderStream::CreateFromFile(const QString &FileName,
                                                               TCharsetType Charset) {
  auto file = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  auto result = std::make_unique<TEncoderStream>(file.get(), Charset);
  // The constructor has already read the mark through the raw pointer; ownership moves only now,
  // and the file then lives as long as the stream.
  result->FOwnedSource = std::move(file);
  return result;
}

std::unique_ptr<TEncoderStream> TEncoderStream::CreateFromString(const QByteArray &S,
                                                                 TCharsetType Charset) {
  return CreateFromBytes(S, Charset);
}

std::unique_ptr<TEncoderStream> TEncoderStream::CreateFromBytes(const QByteArray &Bytes,
                                                                TCharsetType Charset) {
  auto copy = std::make_unique<TBytesStream>(Bytes);
  auto result = std::make_unique<TEncoderStream>(copy.get(), Charset);
  result->FOwnedSource = std::move(copy);
  return result;
}

// Leaves the stream just behind the mark, or at 0 when there is none, so the up to three bytes
// read for the test are not lost. A mark counts only if it fits Charset: EF BB BF is skipped for
// ctUtf8 alone.
qint64 TEncoderStream::SkipPrefix(TStream *SrcStream, TCharsetType Charset, bool &BEDetected) {
  BEDetected = false;
  SrcStream->SetPosition(0);
  unsigned char mark[3] = {0, 0, 0};
  const qint64 n = ReadFully(SrcStream, reinterpret_cast<char *>(mark), 3);
  qint64 result = 0;
  if ((Charset == ctUndefined || Charset == ctUnicode) && n >= 2) {
    if (mark[0] == 0xFF && mark[1] == 0xFE)
      result = 2;
    else if (mark[0] == 0xFE && mark[1] == 0xFF) {
      result = 2;
      BEDetected = true;
    }
  } else if (Charset == ctUtf8 && n == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
    result = 3;
  }
  SrcStream->SetPosition(result);
  return result;
}

// Forgets everything learned about the source and starts at its first character. The beacon at
// character 0 must always exist, since DoSeek steps back one entry from its search result.
void TEncoderStream::Reset() {
  FOffset = SkipPrefix(FSource, FCharset, FBEDetected);
  FBeacons.assign(1, TEncoderBeacon{0, FOffset});
  FInternalPosition = 0;
  FBytePos = FOffset;
  FPendingLow = 0;
  FUndecoded = 0;
  FWindowStart = 0;
  FWindowLen = -1; // nothing cached
  FWindowAtEnd = false;
  FIndexed = false;
  if (FFixedSize > 0) {
    // With a fixed character size the length is plain arithmetic and no scan is needed. A 2-byte
    // mark followed by 9 bytes of UTF-16 gives FSize 4 and one undecoded byte.
    const qint64 bytes = qMax<qint64>(0, FSource->Size() - FOffset);
    FSize = bytes / FFixedSize;
    FUndecoded = bytes % FFixedSize;
    FIndexed = true;
  }
  SaveSourcePosition();
}

void TEncoderStream::SaveSourcePosition() {
  FSavedStreamPosition = FSource->Position();
}

// Compares the source position with the one saved when the last operation ended. An operation that
// reads the source must therefore save the position afterwards, or the next call would take its
// own reading for a foreign move and start over.
void TEncoderStream::CheckSourceMoved() {
  if (FSource->Position() == FSavedStreamPosition)
    return;
  // Somebody else moved the source (or its owner re-pointed it): find the
  // character position again from the start.
  const qint64 position = FInternalPosition;
  // Reset sets FInternalPosition to 0, which is why the position was copied first. It also drops
  // the cached window, whose bytes may no longer match the source.
  Reset();
  DoSeek(position);
}

bool TEncoderStream::CanRead() {
  return !OnCanRead || OnCanRead(this);
}

// Makes the window cover FBytePos and tells whether any bytes are left there. Force asks for a
// reload even if enough bytes remain, but a window that already reaches the end of the source is
// kept, as there is nothing to add.
bool TEncoderStream::FillWindow(bool Force) {
  const qint64 off = FBytePos - FWindowStart;
  const qint64 avail = FWindowLen - off;
  if (FWindowLen >= 0 && off >= 0 && avail >= 0) {
    if (FWindowAtEnd)
      return avail > 0;
    // With fewer than 8 bytes left the block is read again from FBytePos, so that a character cut
    // by the window's end becomes whole.
    if (!Force && avail >= 8)
      return true;
  }
  FSource->Seek(FBytePos, soBeginning);
  if (FWindow.size() != BlockSize)
    FWindow.resize(BlockSize);
  const qint64 n = ReadFully(FSource, FWindow.data(), BlockSize);
  FWindowStart = FBytePos;
  FWindowLen = n;
  FWindowAtEnd = n < BlockSize;
  if (OnBlockReaded)
    OnBlockReaded(this, FSource->Position());
  return n > 0;
}

// With k beacons stored, the next is due at character k * 102400. The comparison with the last
// beacon keeps the list strictly ascending when a stretch is decoded again after a seek back. No
// beacon may be set while a low half is pending, because FBytePos then already lies behind the
// whole pair.
void TEncoderStream::MaybeAddBeacon() {
  if (FIndexed || FPendingLow)
    return;
  if (FInternalPosition >= qint64(FBeacons.size()) * BeaconDistance &&
      FInternalPosition > FBeacons.back().Chars)
    FBeacons.push_back(TEncoderBeacon{FInternalPosition, FBytePos});
}

void TEncoderStream::MarkEnd() {
  if (!FIndexed) {
    FIndexed = true;
    FSize = FInternalPosition;
  }
}

// Decodes up to MaxUnits code units from the current position, or to the end if MaxUnits is
// negative. A null Dest only moves the position, which is how DoSeek skips text. Returns fewer
// units at the end of the source or when OnCanRead stops it.
qint64 TEncoderStream::Advance(char16_t *Dest, qint64 MaxUnits) {
  qint64 produced = 0;
  if (MaxUnits == 0)
    return 0;
  // The cap keeps a trailing partial character of a fixed-size set from ever reaching the decoder.
  if (FFixedSize > 0 && FIndexed) {
    const qint64 left = FSize - FInternalPosition;
    if (MaxUnits < 0 || MaxUnits - produced > left)
      MaxUnits = produced + left;
  }
  while (MaxUnits < 0 || produced < MaxUnits) {
    if (FPendingLow) {
      if (Dest)
        Dest[produced] = FPendingLow;
      FPendingLow = 0;
      ++produced;
      ++FInternalPosition;
      MaybeAddBeacon();
      continue;
    }
    if (!CanRead())
      break;
    if (!FillWindow(false)) {
      FUndecoded = 0;
      MarkEnd();
      break;
    }
    const qint64 off = FBytePos - FWindowStart;
    const qint64 avail = FWindowLen - off;
    // Decoding pauses at each multiple of BeaconDistance so that a beacon can be set there: at
    // position 100000 at most 2400 units are requested. If a surrogate pair straddles the
    // boundary, the beacon lands one unit later, at 102401.
    qint64 want = BeaconDistance - FInternalPosition % BeaconDistance;
    if (MaxUnits >= 0)
      want = qMin(want, MaxUnits - produced);
    qint64 consumed = 0;
    const char *bytes = FWindow.constData() + off;
    char16_t *target = Dest ? Dest + produced : nullptr;
    const qint64 got = FCodec->Decode(bytes, avail, want, FRaiseOnError, target, consumed);
    if (FBEDetected && target)
      SwapUnits(target, got);
    produced += got;
    FInternalPosition += got;
    FBytePos += consumed;
    // No output has three causes: a pair that does not fit into one unit, a character cut by the
    // window's end, or a cut character at the end of the source. They are tested in this order.
    if (got == 0) {
      if (want == 1 && avail - consumed > 0) {
        // A character of two code units where only one is wanted: deliver
        // its high half now and keep the low half for the next read.
        char16_t pair[2];
        qint64 used = 0;
        if (FCodec->Decode(bytes + consumed, avail - consumed, 2, FRaiseOnError, pair, used) == 2) {
          if (Dest)
            Dest[produced] = pair[0];
          FPendingLow = pair[1];
          ++produced;
          ++FInternalPosition;
          FBytePos += used;
          continue;
        }
      }
      if (!FWindowAtEnd) {
        // FBytePos is already past the consumed bytes, so the new window begins with the cut
        // character.
        FillWindow(true);
        continue;
      }
      // What is left at the end of the source forms no whole character.
      FUndecoded = avail - consumed;
      MarkEnd();
      break;
    }
    MaybeAddBeacon();
  }
  return produced;
}

void TEncoderStream::DoSeek(qint64 Index) {
  if (Index < 0)
    Index = 0;
  // Characters of fixed size need no beacons: the byte offset is computed. Character 10 of UTF-16
  // text behind a 2-byte mark starts at byte 22.
  if (FFixedSize > 0) {
    const qint64 target = qMin(Index, FSize);
    FInternalPosition = target;
    FBytePos = FOffset + target * FFixedSize;
    FPendingLow = 0;
    return;
  }
  if (FIndexed && Index > FSize)
    Index = FSize;
  if (Index == FInternalPosition)
    return;
  // The last beacon at or before the target.
  auto it = std::upper_bound(FBeacons.begin(), FBeacons.end(), Index,
                             [](qint64 v, const TEncoderBeacon &b) { return v < b.Chars; });
  const TEncoderBeacon &beacon = *(it - 1);
  // Jumps to the beacon only when going back or when it lies ahead of the current position. From
  // 150000 to 160000 the beacon at 102400 is ignored and 10000 units are decoded; to 250000, a
  // known beacon at 204800 leaves 45200.
  if (Index < FInternalPosition || beacon.Chars > FInternalPosition) {
    FInternalPosition = beacon.Chars;
    FBytePos = beacon.Bytes;
    FPendingLow = 0;
  }
  // The difference cannot be negative here, which matters because Advance takes a negative count
  // as "no limit".
  Advance(nullptr, Index - FInternalPosition);
}

qint64 TEncoderStream::Read(void *Buffer, qint64 Count) {
  if (!FSource || !Buffer || !CanRead())
    return 0;
  if (!FCodec)
    RaiseCodePageNotDefined();
  CheckSourceMoved();
  // Asking for all that remains may decode the whole source once to learn its size. The buffer
  // must have room for that many units.
  if (Count <= 0) {
    Count = Size() - FInternalPosition;
    if (Count <= 0)
      return 0;
  }
  const qint64 result = Advance(static_cast<char16_t *>(Buffer), Count);
  SaveSourcePosition();
  return result;
}

qint64 TEncoderStream::Write(const void *, qint64) {
  return 0;
}

qint64 TEncoderStream::Seek(qint64 Offset, TSeekOrigin Origin) {
  if (!FSource)
    return 0;
  if (!FCodec)
    RaiseCodePageNotDefined();
  CheckSourceMoved();
  qint64 target = Offset;
  if (Origin == soCurrent)
    target = FInternalPosition + Offset;
  else if (Origin == soEnd)
    target = Size() - Offset;
  if (CanRead())
    DoSeek(target);
  SaveSourcePosition();
  return FInternalPosition;
}

qint64 TEncoderStream::Size() {
  if (!FSource)
    return 0;
  if (!FCodec)
    RaiseCodePageNotDefined();
  CheckSourceMoved();
  if (!FIndexed) {
    const qint64 position = FInternalPosition;
    // Seeking to an unreachable index decodes to the end, where MarkEnd fixes FSize; the beacons
    // set on the way serve later seeks. The old position is then restored. After a cancelled scan
    // the result is the count of characters reached so far.
    DoSeek(std::numeric_limits<qint64>::max());
    if (FIndexed)
      DoSeek(position);
    SaveSourcePosition();
    if (!FIndexed) // reading was cancelled
      return FInternalPosition;
  }
  return FSize;
}

qint64 TEncoderStream::ReadString(qint64 Count, QString &Text) {
  if (Count <= 0)
    Count = Size() - Position();
  if (Count <= 0) {
    Text.clear();
    return 0;
  }
  Text.resize(Count);
  const qint64 n = Read(Text.data(), Count);
  Text.truncate(n);
  return n;
}

// For a TBufferStream source its lock is held across both the seek and the read, so that other
// users of that lock cannot move the source in between. The guard's destructor releases it even if
// decoding raises.
qint64 TEncoderStream::ReadString(qint64 Pos, qint64 Count, QString &Text) {
  auto *buffer = dynamic_cast<TBufferStream *>(FSource);
  if (buffer)
    buffer->EnterCS();
  struct Leave {
    TBufferStream *b;
    ~Leave() {
      if (b)
        b->LeaveCS();
    }
  } leave{buffer};
  Seek(Pos, soBeginning);
  return ReadString(Count, Text);
}

bool TEncoderStream::Eof() {
  if (!CanRead())
    return true;
  // For sets without a fixed size the end is known only after a read or seek has run into it. A
  // read that takes exactly the last character can still leave this false; the next read then
  // returns 0 and sets it.
  return FIndexed && FInternalPosition >= FSize && !FPendingLow;
}

// ---------------------------------------------------------------------------

QString DecodeEncodedBytes(const QByteArray &Bytes, TCharsetType Charset, bool RaiseOnError,
                           int *Undecoded) {
  const TCharsetCodec *codec = StreamCodec(Charset);
  if (!codec)
    RaiseCodePageNotDefined();
  // The byte-order mark the decoding stream would skip (no copy of the bytes:
  // the data layer decodes every value it reads through here).
  bool be = false;
  qint64 offset = 0;
  if (codec->FixedCharSize() == 2 && Bytes.size() >= 2) {
    if (Bytes.startsWith("\xFF\xFE"))
      offset = 2;
    else if (Bytes.startsWith("\xFE\xFF")) {
      offset = 2;
      be = true;
    }
  } else if (Charset == ctUtf8 && Bytes.startsWith("\xEF\xBB\xBF")) {
    offset = 3;
  }
  // One unit per input byte is the upper bound used for the buffer: a 3-byte UTF-8 sequence gives
  // one unit, a 4-byte one gives two. The text is cut to the real length after decoding.
  QString text(Bytes.size() - offset, Qt::Uninitialized);
  qint64 consumed = 0;
  auto *dest = reinterpret_cast<char16_t *>(text.data());
  const qint64 n = codec->Decode(Bytes.constData() + offset, Bytes.size() - offset, -1,
                                 RaiseOnError, dest, consumed);
  if (be)
    SwapUnits(dest, n);
  text.truncate(n);
  if (Undecoded)
    *Undecoded = int(Bytes.size() - offset - consumed);
  return text;
}

QString DecodeEncodedString(const QByteArray &S, TCharsetType Charset, bool RaiseOnError) {
  return DecodeEncodedBytes(S, Charset, RaiseOnError);
}

QString MySqlCharsetToUnicode(const QByteArray &S, TMyCharsetType Charset) {
  return DecodeEncodedString(S, MySqlCharsetToEncoding(Charset), false);
}

void ConvertStreamToUnicode(TCharsetType Charset, TMemoryStream *Stream) {
  if (Charset == ctUnicode)
    return;
  const TCharsetCodec *codec = StreamCodec(Charset);
  if (!codec)
    RaiseCodePageNotDefined();
  // The bytes are held apart from the stream because it is cleared and refilled below.
  const QByteArray bytes = Stream->Bytes();
  qint64 at = 0;
  if (Charset == ctUtf8 && bytes.startsWith("\xEF\xBB\xBF"))
    at = 3;
  else if (codec->FixedCharSize() == 2 && bytes.startsWith("\xFF\xFE"))
    at = 2;
  QString text;
  constexpr qint64 Block = 16384;
  QByteArray carried;
  while (at < bytes.size() || !carried.isEmpty()) {
    QByteArray block = carried + bytes.mid(at, Block);
    at += Block;
    const bool last = at >= bytes.size();
    const qsizetype base = text.size();
    text.resize(base + block.size());
    qint64 consumed = 0;
    const qint64 n = codec->Decode(block.constData(), block.size(), -1, false,
                                   reinterpret_cast<char16_t *>(text.data()) + base, consumed);
    text.truncate(base + n);
    // Bytes of a character cut by the block's end are put in front of the next block.
    carried = block.mid(consumed);
    if (last)
      break; // an incomplete final sequence is dropped
  }
  Stream->Clear();
  Stream->WriteBuffer("\xFF\xFE", 2);
  Stream->WriteBuffer(text.constData(), text.size() * 2);
  Stream->SetPosition(0);
}

QString ReadStreamText(TCharsetType Charset, TStream *Stream, qint64 MaxCount, bool RaiseOnError) {
  const TCharsetCodec *codec = StreamCodec(Charset);
  if (!codec)
    RaiseCodePageNotDefined();
  bool be = false;
  // A mark is looked for only at the very start, so a caller can go on reading from the middle of
  // a stream. The mark's bytes do not count towards MaxCount, as the limits are computed after it.
  if (Stream->Position() == 0)
    TEncoderStream::SkipPrefix(Stream, Charset, be);
  if (codec->FixedCharSize() == 2) {
    // An odd last byte is left out by the division. MaxCount of 0 or less means no limit.
    qint64 units = (Stream->Size() - Stream->Position()) / 2;
    if (MaxCount > 0)
      units = qMin(units, MaxCount);
    QString text(units, Qt::Uninitialized);
    const qint64 n = ReadFully(Stream, reinterpret_cast<char *>(text.data()), units * 2);
    text.truncate(n / 2);
    if (be)
      SwapUnits(reinterpret_cast<char16_t *>(text.data()), text.size());
    return text;
  }
  qint64 limit = Stream->Size() - Stream->Position();
  if (MaxCount > 0)
    limit = qMin(limit, MaxCount);
  QString text;
  QByteArray carried;
  constexpr qint64 Block = 102400;
  while (limit > 0) {
    QByteArray block = carried;
    const qint64 want = qMin(Block, limit);
    const qsizetype had = block.size();
    block.resize(had + want);
    const qint64 n = ReadFully(Stream, block.data() + had, want);
    block.truncate(had + n);
    limit -= n;
    const qsizetype base = text.size();
    text.resize(base + block.size());
    qint64 consumed = 0;
    const qint64 got = codec->Decode(block.constData(), block.size(), -1, RaiseOnError,
                                     reinterpret_cast<char16_t *>(text.data()) + base, consumed);
    text.truncate(base + got);
    carried = block.mid(consumed);
    if (n < want)
      break;
  }
  // A character cut by the limit is read again by the next call.
  if (!carried.isEmpty() && Stream->Position() < Stream->Size())
    Stream->Seek(-carried.size(), soCurrent);
  return text;
}

bool DetectStreamEncoding(TStream *Stream, TCharsetType &Charset) {
  TCharsetAutoDetector detector;
  return detector.Detect(Stream, Charset);
}

// ---------------------------------------------------------------------------

bool TCharsetAutoDetector::IsUtf8(TStream *Stream) {
  // Valid UTF-8 in the first 102,400 bytes (exactly the valid forms).
  const TCharsetCodec &codec = GetCharsetCodec(ctUtf8);
  Stream->SetPosition(0);
  QByteArray carried;
  qint64 read = 0;
  while (read <= TEncoderStream::BeaconDistance) {
    QByteArray block = carried;
    const qsizetype had = block.size();
    block.resize(had + FBufferSize);
    const qint64 n = ReadFully(Stream, block.data() + had, FBufferSize);
    block.truncate(had + n);
    read += n;
    const bool atEnd = n < FBufferSize;
    qint64 consumed = 0;
    try {
      // Decoding without a target only validates: in strict mode the first invalid sequence
      // raises.
      codec.Decode(block.constData(), block.size(), -1, true, nullptr, consumed);
    } catch (const ECharsetEncodingError &) {
      return false;
    }
    carried = block.mid(consumed);
    // A sequence still open at the end of the stream fails the test, while one cut by the size
    // limit does not. The limit is checked before each block, so the default 1024-byte buffer
    // tests up to 101 blocks.
    if (atEnd)
      return carried.isEmpty(); // a sequence cut off by the end of the file
  }
  return true;
}

// Strictly decodes up to about 10,000,000 bytes and accepts the set if nothing raises; an
// incomplete last character is no failure. A failed set is marked in FDropped, so Detect's later
// steps do not decode the stream for it again. Detect must have sized FDropped first.
bool TCharsetAutoDetector::TestCandidate(TStream *Stream, TCharsetType Candidate) {
  if (FDropped[Candidate])
    return false;
  try {
    const TCharsetCodec *codec = StreamCodec(Candidate);
    if (!codec) {
      FDropped[Candidate] = true;
      return false;
    }
    Stream->SetPosition(0);
    QByteArray carried;
    qint64 read = 0;
    std::vector<char16_t> scratch;
    while (read <= 10000000) {
      QByteArray block = carried;
      const qsizetype had = block.size();
      block.resize(had + FBufferSize);
      const qint64 n = ReadFully(Stream, block.data() + had, FBufferSize);
      block.truncate(had + n);
      read += n;
      qint64 consumed = 0;
      codec->Decode(block.constData(), block.size(), -1, true, nullptr, consumed);
      carried = block.mid(consumed);
      if (n < FBufferSize)
        break;
    }
    return true;
  } catch (const Exception &) {
    FDropped[Candidate] = true;
    return false;
  }
}

// Charset is both hint and result. The order decides between sets that would all accept the bytes:
// mark, UTF-8, system encoding, the caller's hint, then the remaining sets by number. Plain ASCII
// text is thus reported as ctUtf8. The stream position is not restored.
bool TCharsetAutoDetector::Detect(TStream *Stream, TCharsetType &Charset) {
  if (!Stream)
    return false;
  if (Stream->Size() == 0) {
    Charset = ctUtf8;
    return true;
  }
  FDropped.assign(CharsetTypeCount, false);
  // UTF-16 is recognised by its mark alone and never by test decoding.
  FDropped[ctUndefined] = FDropped[ctUnicode] = true;
  unsigned char mark[3] = {0, 0, 0};
  Stream->SetPosition(0);
  const qint64 n = ReadFully(Stream, reinterpret_cast<char *>(mark), 3);
  if (n >= 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))) {
    Charset = ctUnicode;
    return true;
  }
  if (n == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
    Charset = ctUtf8;
    return true;
  }
  if (IsUtf8(Stream)) {
    Charset = ctUtf8;
    return true;
  }
  const TCharsetType system = GetSystemEncoding();
  if (system != ctUndefined && TestCandidate(Stream, system)) {
    Charset = system;
    return true;
  }
  // The range check protects the index into FDropped.
  if (Charset != ctUndefined && Charset < CharsetTypeCount && TestCandidate(Stream, Charset))
    return true;
  for (int c = 0; c < CharsetTypeCount; ++c)
    if (TestCandidate(Stream, TCharsetType(c))) {
      Charset = TCharsetType(c);
      return true;
    }
  Charset = ctUndefined;
  return false;
}
