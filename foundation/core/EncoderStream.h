#pragma once

#include "foundation/storage/Charsets.h"
#include "platform/rtl/Streams.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TEncoderStream;

// Called after every block read from the source, with the source position.
using TBlockReadedEvent = std::function<void(TEncoderStream *Sender, qint64 Position)>;
// Answers false to stop reading and seeking at once (cancels long reads).
using TCanReadEvent = std::function<bool(TEncoderStream *Sender)>;

// A source byte offset at which a character starts.
struct TEncoderBeacon {
  qint64 Chars; // character index (UTF-16 code units) of that character
  qint64 Bytes; // its source offset
};
using TEncoderBeacons = std::vector<TEncoderBeacon>;

// A read-only stream of the characters (UTF-16 code units) of an encoded
// source, with random access by character index: beacons every 102,400
// characters let a seek start near its target, so scripts of any size can
// be read by character position. Read, Seek and Size count characters.
class TEncoderStream : public TStream {
public:
  static constexpr qint64 BeaconDistance = 102400;
  static constexpr qint64 BlockSize = 512000;

  // The source is not owned; ctAscii means the system encoding. A null
  // source gives a stream whose reads return 0.
  TEncoderStream(TStream *Source, TCharsetType Charset);
  ~TEncoderStream() override;

  // Opens the file for reading (others may not write) and owns it.
  static std::unique_ptr<TEncoderStream> CreateFromFile(const QString &FileName,
                                                        TCharsetType Charset);
  static std::unique_ptr<TEncoderStream> CreateFromString(const QByteArray &S,
                                                          TCharsetType Charset);
  static std::unique_ptr<TEncoderStream> CreateFromBytes(const QByteArray &Bytes,
                                                         TCharsetType Charset);

  // Buffer is a char16_t array; Count characters, 0 for all that remain.
  qint64 Read(void *Buffer, qint64 Count) override;
  qint64 Write(const void *Buffer, qint64 Count) override;
  // From the end the offset counts back: Seek(n, soEnd) goes to Size() - n.
  qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
  qint64 Size() override;

  qint64 ReadString(qint64 Count, QString &Text);
  qint64 ReadString(qint64 Pos, qint64 Count, QString &Text);

  // Rewinds the source and skips its byte-order mark; returns the mark's length.
  static qint64 SkipPrefix(TStream *SrcStream, TCharsetType Charset, bool &BEDetected);

  // (EOF is a C macro, hence the spelling.)
  bool Eof();
  bool RaiseOnError() const { return FRaiseOnError; }
  void SetRaiseOnError(bool Value) { FRaiseOnError = Value; }
  // UTF-8 sources only: bytes that are no UTF-8 are read as the lone
  // surrogates of ByteKeepingUtf8Codec() instead of "?". Set before reading.
  void SetKeepUndecodableBytes(bool Value);
  TBlockReadedEvent OnBlockReaded;
  TCanReadEvent OnCanRead;

  TCharsetType Charset() const { return FCharset; }
  bool BEDetected() const { return FBEDetected; }
  bool Indexed() const { return FIndexed; }
  const TEncoderBeacons &Beacons() const { return FBeacons; }
  // Bytes at the end of the source that form no whole character (known once
  // the source has been read to its end).
  qint64 UndecodedBytes() const { return FUndecoded; }
  // The source offset of the next character to decode: how far the
  // characters read so far reach into the source.
  qint64 SourcePosition() const { return FBytePos; }

private:
  bool CanRead();
  void CheckSourceMoved();
  void Reset();
  void DoSeek(qint64 Index);
  void MaybeAddBeacon();
  void MarkEnd();
  qint64 Advance(char16_t *Dest, qint64 MaxUnits);
  bool FillWindow(bool Force);
  void SaveSourcePosition();

  TStream *FSource = nullptr;
  std::unique_ptr<TStream> FOwnedSource;
  TCharsetType FCharset;
  const TCharsetCodec *FCodec = nullptr;
  int FFixedSize = 0;
  TEncoderBeacons FBeacons;
  bool FBEDetected = false;
  qint64 FInternalPosition = 0;
  qint64 FBytePos = 0;      // source offset of the next character to decode
  char16_t FPendingLow = 0; // the low half of a pair whose high half was read
  qint64 FSavedStreamPosition = 0;
  qint64 FOffset = 0;
  qint64 FSize = 0;
  bool FIndexed = false;
  bool FRaiseOnError = false;
  qint64 FUndecoded = 0;
  // The window of source bytes last read.
  QByteArray FWindow;
  qint64 FWindowStart = 0;
  qint64 FWindowLen = 0;
  bool FWindowAtEnd = false;
};

// Text and the count of trailing bytes left undecoded.
QString DecodeEncodedBytes(const QByteArray &Bytes, TCharsetType Charset, bool RaiseOnError,
                           int *Undecoded = nullptr);
QString DecodeEncodedString(const QByteArray &S, TCharsetType Charset, bool RaiseOnError);
// Note: myctUnknown maps to ctUndefined, which decodes as UTF-16; a session
// without a client character set converts with the system ANSI code page
// itself.
QString MySqlCharsetToUnicode(const QByteArray &S, TMyCharsetType Charset);
// Replaces the stream's bytes by FF FE and their UTF-16 text; rewinds it.
void ConvertStreamToUnicode(TCharsetType Charset, TMemoryStream *Stream);
// Reads text from the stream's current position: at most MaxCount characters
// of UTF-16 text, or the text of at most MaxCount bytes of other text.
QString ReadStreamText(TCharsetType Charset, TStream *Stream, qint64 MaxCount, bool RaiseOnError);
bool DetectStreamEncoding(TStream *Stream, TCharsetType &Charset);

// Guesses the encoding of a stream from its byte-order mark, a UTF-8 check
// and strict test decoding with the candidate character sets.
class TCharsetAutoDetector {
public:
  TCharsetAutoDetector() = default;
  virtual ~TCharsetAutoDetector() = default;

  int BufferSize() const { return FBufferSize; }
  void SetBufferSize(int Value) { FBufferSize = Value < 32 ? 32 : Value; }

  virtual bool Detect(TStream *Stream, TCharsetType &Charset);

protected:
  bool IsUtf8(TStream *Stream);
  bool TestCandidate(TStream *Stream, TCharsetType Candidate);

private:
  int FBufferSize = 1024;
  std::vector<bool> FDropped;
};
