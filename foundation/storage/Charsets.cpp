/*
 * Converts text between UTF-16 and byte character sets through one codec object per set. The
 * number of a set indexes the table behind Infos; its path field decides which codec class
 * GetCharsetCodec builds on first use and keeps for the rest of the run. The undefined and ASCII
 * sets go to the system ANSI codec instead, which can be switched at run time. Codecs are const
 * and shared between threads, so their lazy tables are filled under call_once and iconv handles
 * are kept per thread. The MySQL functions map the server's own numbering onto the same table.
 */
#include "foundation/storage/Charsets.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

#include <QHash>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <iconv.h>

namespace {

// Marks a set without a Windows code page. GetSystemEncoding compares code pages for equality, so
// the value must stay one that the system page cannot take; EnsureAnsi accepts only numbers below
// it from the environment.
constexpr quint16 NoCodePage = 65535;

[[noreturn]] void RaiseCodePageNotDefined() {
  throw Exception(QStringLiteral("Code page is not defined"));
}

// Writes the bytes as one number for an error message: E2 28 gives "0xE228". Capitals are applied
// to each pair of digits on its own, so the "x" of the prefix stays small.
QString HexValue(const unsigned char *bytes, int count) {
  QString result = QStringLiteral("0x");
  for (int i = 0; i < count; ++i)
    result += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
  return result;
}

// Pass units as 2 only after checking that a low surrogate follows at i + 1, because that unit is
// read here. The number has at least four digits: "A" gives "A (U+0041)", while a character
// outside the basic plane shows five or six.
QString CharacterText(QStringView text, qsizetype i, int units) {
  QString ch = text.mid(i, units).toString();
  const char32_t cp = units == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
  // Only the number is written in capitals; the character stays as it is.
  return QStringLiteral("%1 (U+%2)")
      .arg(ch, QString::number(uint(cp), 16).toUpper().rightJustified(4, u'0'));
}

// ---------------------------------------------------------------------------
// The mappings of the character sets

enum class Path { Ansi, Utf8, Utf16Raw, Cp943, Table, Iconv, None };

// One correction to a converter's mapping: this byte decodes to this unit. MakeTableCodec applies
// the corrections last, so they win over the converter's answer and over the holesKeepByte rule.
struct Remap {
  unsigned char byte;
  char16_t unit;
};

// One row per character set. Which fields count depends on path: remaps and holesKeepByte are read
// only for Path::Table, and iconvName only for Path::Table and Path::Iconv.
struct CharsetInfo {
  const char *name;
  // Also a search key: FindEncodingByDisplayName compares the whole text apart from case, so a row
  // whose text is edited is no longer found under the old one, and that includes the texts that
  // end in mid-word.
  const char *displayName;
  // Not unique: 1252, for example, stands in several rows. GetSystemEncoding returns the first row
  // with a matching page, so the order of such rows decides its answer.
  quint16 codePage;
  Path path;
  const char *iconvName; // glibc converter behind a byte table or a multi-byte set
  std::vector<Remap> remaps;
  bool holesKeepByte; // bytes the converter leaves undefined map to the same code point
};

// Windows-1252's five holes keep their byte, as the Windows converter does.
const std::vector<Remap> kNone;

// Indexed by byte minus 0x80. A zero entry means the byte is undefined: decoding gives "?" for it,
// or raises when strict.
const char16_t kGeostd8High[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0000, 0x2039,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x0000, 0x0000, 0x203A, 0x0000, 0x0000, 0x0000, 0x0000, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x10D0, 0x10D1, 0x10D2, 0x10D3, 0x10D4, 0x10D5, 0x10D6, 0x10F1,
    0x10D7, 0x10D8, 0x10D9, 0x10DA, 0x10DB, 0x10DC, 0x10F2, 0x10DD, 0x10DE, 0x10DF, 0x10E0, 0x10E1,
    0x10E2, 0x10F3, 0x10E3, 0x10E4, 0x10E5, 0x10E6, 0x10E7, 0x10E8, 0x10E9, 0x10EA, 0x10EB, 0x10EC,
    0x10ED, 0x10EE, 0x10F4, 0x10EF, 0x10F0, 0x10F5, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2116, 0x0000, 0x0000,
};

// Indexed by byte minus 0x80, like the table above, but without zero entries, so no upper byte of
// this set is rejected.
const char16_t kKeybcs2High[128] = {
    0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D, 0x011B, 0x011A, 0x0139, 0x00CD,
    0x013E, 0x013A, 0x00C4, 0x00C1, 0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA,
    0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x0148, 0x0147, 0x016E, 0x00D4, 0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The own tables: name -> (high half; the low half is ASCII unless noted).
const char *const kGeostd8 = "@geostd8";
// The leading "@" keeps these names apart from iconv's. MakeTableCodec compares them by content
// and fills the table itself, so they must not be passed to iconv_open.
const char *const kKeybcs2 = "@keybcs2";
const char *const kSwe7 = "@swe7";

// The position of a row is the numeric value of its character set, since InfoOf indexes with it
// directly. Rows 1 to 25 must also keep the order of the MySQL numbers, which
// MySqlCharsetToEncoding casts unchanged, and IsMultiByteEncoding tests ranges of positions. A row
// inserted in the middle shifts all of these.
const std::vector<CharsetInfo> &Infos() {
  static const std::vector<CharsetInfo> infos = {
      {"ctUndefined", "", NoCodePage, Path::Ansi, nullptr, {}, false},
      {"ctLatin1", "latin1 (ISO 8859-1 West European)", 1252, Path::Table, "CP1252", {}, true},
      {"ctArmscii8",
       "armscii8 (ARMSCII-8 Armenian)",
       NoCodePage,
       Path::Table,
       "ARMSCII-8",
       {},
       false},
      {"ctAscii", "ascii (ASCII)", 1252, Path::Ansi, nullptr, {}, false},
      {"ctCp850", "cp850 (DOS West European)", 850, Path::Table, "CP850", {}, false},
      {"ctCp852", "cp852 (DOS Central European)", 852, Path::Table, "CP852", {}, false},
      {"ctCp866",
       "cp866 (DOS Russian)",
       866,
       Path::Table,
       "CP866",
       {{0xFC, 0x207F}, {0xFD, 0x00B2}},
       false},
      {"ctCp1250", "cp1250 (Windows Central European)", 1250, Path::Table, "CP1250", {}, false},
      {"ctCp1251", "cp1251 (Windows Cyrillic)", 1251, Path::Table, "CP1251", {}, false},
      {"ctCp1256", "cp1256 (Windows Arabic)", 1256, Path::Table, "CP1256", {}, false},
      {"ctCp1257", "cp1257 (Windows Baltic)", 1257, Path::Table, "CP1257", {}, false},
      {"ctDec8", "dec8 (DEC West European)", NoCodePage, Path::Table, "DEC-MCS", {}, false},
      {"ctGeostd8", "geostd8 (GEOSTD8 Georgian)", NoCodePage, Path::Table, kGeostd8, {}, false},
      {"ctGreek",
       "greek (ISO 8859-7 Greek)",
       28597,
       Path::Table,
       "ISO-8859-7",
       {{0xA1, 0x02BD}, {0xA2, 0x02BC}},
       false},
      {"ctHebrew",
       "hebrew (ISO 8859-8 Hebrew)",
       28598,
       Path::Table,
       "ISO-8859-8",
       {{0xAF, 0x203E}},
       false},
      {"ctHp8", "hp8 (HP West European)", NoCodePage, Path::Table, "HP-ROMAN8", {}, false},
      {"ctKeybcs2",
       "keybcs2 (DOS Kamenicky Czech-Slova",
       NoCodePage,
       Path::Table,
       kKeybcs2,
       {},
       false},
      {"ctKoi8r", "koi8r (KOI8-R Relcom Russian)", 20866, Path::Table, "KOI8-R", {}, false},
      {"ctKoi8u",
       "koi8u (KOI8-U Ukrainian)",
       21866,
       Path::Table,
       "KOI8-U",
       {{0x95, 0x2022}},
       false},
      {"ctLatin2",
       "latin2 (ISO 8859-2 Central European",
       28592,
       Path::Table,
       "ISO-8859-2",
       {},
       false},
      {"ctLatin5", "latin5 (ISO 8859-9 Turkish)", 1254, Path::Table, "ISO-8859-9", {}, false},
      {"ctLatin7", "latin7 (ISO 8859-13 Baltic)", 1257, Path::Table, "ISO-8859-13", {}, false},
      {"ctMacce",
       "macce (Mac Central European)",
       10029,
       Path::Table,
       "MAC-CENTRALEUROPE",
       {},
       false},
      {"ctMacroman", "macroman (Mac West European)", 10000, Path::Table, "MACINTOSH", {}, false},
      {"ctSwe7", "swe7 (7bit Swedish)", 20107, Path::Table, kSwe7, {}, false},
      {"ctUtf8", "Unicode (UTF-8)", 65001, Path::Utf8, nullptr, {}, false},
      {"ctUtf16", "Unicode (UTF-16)", 1200, Path::None, nullptr, {}, false},
      {"ctUtf32", "Unicode (UTF-32)", 12000, Path::None, nullptr, {}, false},
      {"ctUnicode", "Unicode (UCS-2)", 1200, Path::Utf16Raw, nullptr, {}, false},
      {"ctLatin3",
       "latin3 (ISO 8859-3 South European)",
       28593,
       Path::Table,
       "ISO-8859-3",
       {},
       false},
      {"ctLatin4",
       "latin4 (ISO 8859-4 North European)",
       28594,
       Path::Table,
       "ISO-8859-4",
       {},
       false},
      {"ctLatin6",
       "latin6 (ISO 8859-10 Nordic)",
       NoCodePage,
       Path::Table,
       "ISO-8859-10",
       {},
       false},
      {"ctLatin8",
       "latin8 (ISO 8859-14 Celtic)",
       NoCodePage,
       Path::Table,
       "ISO-8859-14",
       {},
       false},
      {"ctIso8859_5", "iso8859-5 (Cyrillic)", 28595, Path::Table, "ISO-8859-5", {}, false},
      {"ctIso8859_6", "iso8859-6 (Arabic)", 28596, Path::Table, "ISO-8859-6", {}, false},
      {"ctCp1026", "CCSID 1026 - EBCDIC Turkey Latin-5", 1026, Path::Table, "IBM1026", {}, false},
      {"ctCp1254", "Codepage 1254 - Windows Turkish", 1254, Path::Table, "CP1254", {}, false},
      {"ctCp1255", "Codepage 1255 - Windows Hebrew", 1255, Path::Table, "CP1255", {}, false},
      {"ctCp1258", "Codepage 1258 - Windows Vietnamese", 1258, Path::Table, "CP1258", {}, false},
      {"ctCp437", "Codepage 437 - US, Europe", 437, Path::Table, "CP437", {}, false},
      {"ctCp500", "CCSID 500 - EBCDIC Latin-1", 500, Path::Table, "IBM500", {}, false},
      {"ctCp737", "Codepage 737 - WIN Greece", 737, Path::Table, "CP737", {}, false},
      {"ctCp855", "Codepage 855 - OS2 Cyrillic", 855, Path::Table, "CP855", {}, false},
      {"ctCp856", "Codepage 856 - Hebrew", 856, Path::Table, "CP856", {}, false},
      {"ctCp857", "Codepage 857 - OS2 Turkey", 857, Path::Table, "CP857", {}, false},
      {"ctCp860", "Codepage 860 - Portuguese", 860, Path::Table, "CP860", {}, false},
      {"ctCp862", "Codepage 862 - OS2 Hebrew", 862, Path::Table, "CP862", {}, false},
      {"ctCp863", "Codepage 863 - Canadian-French", 863, Path::Table, "CP863", {}, false},
      {"ctCp864", "Codepage 864 - OS2 Arabic", 864, Path::Table, "CP864", {}, false},
      {"ctCp865", "Codepage 865 - Norway, Denmark", 865, Path::Table, "CP865", {}, false},
      {"ctCp869", "Codepage 869 - OS2 Greece", 869, Path::Table, "CP869", {}, false},
      {"ctCp874", "Codepage 874 - OS2/AIX Thailand", 874, Path::Table, "CP874", {}, false},
      {"ctCp875", "CCSID 875 - EBCDIC Greece", 875, Path::Table, "IBM875", {}, false},
      {"ctIceland", "CCSID 871 - EBCDIC Iceland", 871, Path::Table, "IBM871", {}, false},
      {"ctBig5", "Big5", 950, Path::Iconv, "CP950", {}, false},
      {"ctKSC5601", "Korean (Unified Hangeul)", 949, Path::Iconv, "CP949", {}, false},
      {"ctEUC", "EUC Japanese", 51932, Path::Iconv, "EUC-JP", {}, false},
      {"ctGB2312", "Simplified Chinese (Hong Kong, PRC)", 936, Path::Iconv, "CP936", {}, false},
      {"ctSJIS_0208", "Japanese", 932, Path::Iconv, "CP932", {}, false},
      {"ctLatin9", "iso8859-9 (Turkish)", 28599, Path::Table, "ISO-8859-9", {}, false},
      {"ctLatin13", "iso8859-4 (Baltic)", 28594, Path::Table, "ISO-8859-4", {}, false},
      {"ctLatin15", "latin15 (ISO 8859-15)", NoCodePage, Path::Table, "ISO-8859-15", {}, false},
      {"ctCp1252",
       "Codepage 1252 - Western Europe, America",
       1252,
       Path::Table,
       "CP1252",
       {},
       true},
      {"ctCp1253",
       "Codepage 1253 - Modern Greek",
       1253,
       Path::Table,
       "CP1253",
       {{0xAA, 0xF8F9}, {0xD2, 0xF8FA}, {0xFF, 0xF8FB}},
       true},
      {"ctCp775", "Codepage 775 - Baltic", 775, Path::Table, "CP775", {}, false},
      {"ctCp858", "Codepage 858 - Latin-1", 858, Path::Table, "IBM858", {}, false},
      {"ctCp943", "Codepage 943 - Japanese", 943, Path::Cp943, "IBM943", {}, false},
      {"ctTIS620", "Thai Industrial Standard 620-2533", 874, Path::Table, "CP874", {}, false},
      {"ctGBK", "Simplified Chinese Extension (PRC)", 936, Path::Iconv, "GBK", {}, false},
      {"ctGB18030",
       "Chinese National Standard GB 18030-2005",
       936,
       Path::Iconv,
       "GB18030",
       {},
       false},
      {"ctBase64", "BASE64", NoCodePage, Path::None, nullptr, {}, false},
  };
  return infos;
}

// Takes a plain int, so numbers from settings or a server can be tried. Anything outside the table
// gives null, which the callers turn into an empty name, NoCodePage or an exception.
const CharsetInfo *InfoOf(int charset) {
  if (charset < 0 || charset >= CharsetTypeCount)
    return nullptr;
  return &Infos()[size_t(charset)];
}

// ---------------------------------------------------------------------------
// glibc converters, one pair per thread and converter name (iconv_t keeps
// state and must not be shared between threads).

struct IconvPair {
  iconv_t decode = iconv_t(-1);
  iconv_t encode = iconv_t(-1);
};

// The returned reference stays valid while the thread lives, because an unordered_map does not
// move its elements when it grows. The handles may carry state from an earlier conversion, so the
// codecs reset them before use.
IconvPair &ThreadConverters(const char *name) {
  thread_local std::unordered_map<std::string, IconvPair> cache;
  // Declared after the cache on purpose: thread-local objects are destroyed in reverse order, so
  // this destructor still finds the map alive when it closes the handles at thread end.
  thread_local struct Closer {
    std::unordered_map<std::string, IconvPair> *c;
    ~Closer() {
      for (auto &[k, p] : *c) {
        if (p.decode != iconv_t(-1))
          iconv_close(p.decode);
        if (p.encode != iconv_t(-1))
          iconv_close(p.encode);
      }
    }
  } closer{&cache};
  auto it = cache.find(name);
  if (it != cache.end())
    return it->second;
  IconvPair pair;
  // UTF-16LE is named with its byte order. Plain "UTF-16" would make iconv write a byte-order mark
  // in front of the text and interpret one when reading.
  pair.decode = iconv_open("UTF-16LE", name);
  pair.encode = iconv_open(name, "UTF-16LE");
  if (pair.decode == iconv_t(-1) || pair.encode == iconv_t(-1))
    throw EConversionError(
        QStringLiteral("No converter for the character set %1").arg(QLatin1String(name)));
  return cache.emplace(name, pair).first->second;
}

bool IconvAvailable(const char *name) {
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == iconv_t(-1))
    return false;
  iconv_close(cd);
  return true;
}

// Decodes one byte (or the given bytes) on its own; 0 when undefined or incomplete.
char16_t DecodeAlone(const char *name, const unsigned char *bytes, size_t count) {
  // A converter of its own for each call, so no state from one byte can colour the answer for the
  // next. That is slow, which is acceptable because only the builders of tables call this, once
  // per codec.
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == iconv_t(-1))
    return 0;
  char out[16];
  char *in = reinterpret_cast<char *>(const_cast<unsigned char *>(bytes));
  size_t inLeft = count;
  char *outP = out;
  size_t outLeft = sizeof out;
  // Some converters, such as those for Vietnamese and Hebrew, hold a base letter back in case a
  // combining mark follows. The call then succeeds without output, and only the flush below brings
  // the letter out.
  const size_t r = iconv(cd, &in, &inLeft, &outP, &outLeft);
  if (r != size_t(-1))
    iconv(cd, nullptr, nullptr, &outP, &outLeft); // flush a held-back base character
  iconv_close(cd);
  // Bad input, input not used up and empty output all become 0. A real U+0000 would look the same,
  // so callers treat byte 0 themselves.
  if (r == size_t(-1) || inLeft != 0 || outP - out < 2)
    return 0;
  // Only the first UTF-16 unit is returned, put together low byte first to match the UTF-16LE
  // requested above.
  return char16_t(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
}

// ---------------------------------------------------------------------------
// Codecs

// Lenient decoding writes "?" for a byte that starts no valid sequence; the
// byte-keeping twin writes U+DC00 + byte (0x80..0xFF) instead, a lone
// surrogate that lenient encoding turns back into that byte, so a script
// holding raw binary in its literals reaches the server as it was written.
class TUtf8Codec : public TCharsetCodec {
public:
  explicit TUtf8Codec(bool keepBytes = false) : FKeepBytes(keepBytes) {}

  // Shared contract of the Decode methods: a negative maxUnits means no limit, a null dest only
  // counts, and consumed tells how many bytes were used. A caller reading in pieces must offer the
  // bytes after consumed again, together with the next ones.
  qint64 Decode(const char *data, qint64 size, qint64 maxUnits, bool strict, char16_t *dest,
                qint64 &consumed) const override {
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qint64 i = 0, produced = 0;
    auto emit = [&](char16_t u) {
      if (dest)
        dest[produced] = u;
      ++produced;
    };
    while (i < size && (maxUnits < 0 || produced < maxUnits)) {
      const unsigned char b = p[i];
      // The fast loop handles only full groups of eight bytes that fit both the input and the unit
      // limit.
      if (b < 0x80) {
        // A run of ASCII goes eight bytes a time.
        const qint64 room = maxUnits < 0 ? size - i : std::min(size - i, maxUnits - produced);
        qint64 k = 0;
        for (; k + 8 <= room; k += 8) {
          quint64 eight;
          std::memcpy(&eight, p + i + k, sizeof eight);
          // The mask picks the top bit of each of the eight bytes. One set bit means a non-ASCII
          // byte somewhere in the group, and the group is then left to the slower path.
          if (eight & 0x8080808080808080ULL)
            break;
          if (dest)
            for (int j = 0; j < 8; ++j)
              dest[produced + k + j] = p[i + k + j];
        }
        produced += k;
        i += k;
        // No full group was taken, either because fewer than eight bytes are left or because a
        // non-ASCII byte is near. One character is copied so that the outer loop moves on; without
        // this it would spin on the same byte.
        if (k == 0) {
          emit(b);
          ++i;
        }
        continue;
      }
      int need;
      char32_t cp;
      unsigned char lo = 0x80, hi = 0xBF; // range of the first continuation byte
      // C0 and C1 are left out because they could only start overlong two-byte forms. They fall
      // through to the last branch, as do stray continuation bytes and everything above F4.
      if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        cp = b & 0x0F;
        if (b == 0xE0)
          lo = 0xA0; // no overlong forms
        else if (b == 0xED)
          hi = 0x9F; // no surrogates
      } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07;
        if (b == 0xF0)
          lo = 0x90;
        else if (b == 0xF4)
          hi = 0x8F; // nothing above U+10FFFF
      } else {
        Bad(p + i, 1, strict, emit, i);
        continue;
      }
      int k = 1;
      bool bad = false;
      // Adds six bits per continuation byte. For E2 82 AC, cp starts as 2, becomes 0x82 and ends
      // as 0x20AC. The narrowed range lo..hi applies only to the first continuation byte; the
      // later ones may be anything from 80 to BF.
      for (; k <= need; ++k) {
        if (i + k >= size)
          break;
        const unsigned char c = p[i + k];
        const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        if (!ok) {
          bad = true;
          break;
        }
        cp = (cp << 6) | (c & 0x3F);
      }
      if (bad) {
        // The message shows the sequence up to and including the byte that broke it, but lenient
        // decoding advances by just one byte. E2 28 A1 thus gives "?(?": the "(" survives instead
        // of being swallowed with the broken lead.
        Bad(p + i, k + 1, strict, emit, i);
        continue;
      }
      // The bytes seen so far were valid but the input ended. Since i still points at the lead
      // byte, consumed excludes the whole partial sequence: with E2 82 at the end, both bytes
      // remain unread.
      if (k <= need)
        break; // incomplete sequence at the end: left for the caller
      if (cp > 0xFFFF) {
        // A character above U+FFFF needs two units. With room for one, decoding stops before its
        // four bytes, so a pair is not split between two calls.
        if (maxUnits >= 0 && produced + 2 > maxUnits)
          break;
        emit(QChar::highSurrogate(cp));
        emit(QChar::lowSurrogate(cp));
      } else {
        emit(char16_t(cp));
      }
      i += need + 1;
    }
    consumed = i;
    return produced;
  }

  // Two passes, the length first: the text is written into its final size
  // without growing, and runs of ASCII are copied four characters a time.
  QByteArray Encode(QStringView text, bool strict) const override {
    // Both passes must agree on the length of each character, because the second writes through a
    // raw pointer into a buffer sized by the first. A change to the handling of surrogates or kept
    // bytes has to be made in both.
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = s[i];
      if (c < 0x80)
        bytes += 1;
      else if (c < 0x800)
        bytes += 2;
      else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
        bytes += 4;
        ++i;
      } else if (QChar::isSurrogate(c)) {
        // Strict errors are raised in this first pass, before any output is allocated, so the
        // second pass need not know about strict.
        if (strict)
          throw ECharsetEncodingError(CharacterText(text, i, 1));
        bytes += 1; // '?' or a kept byte
      } else
        bytes += 3;
    }
    QByteArray out(bytes, Qt::Uninitialized);
    auto *d = reinterpret_cast<unsigned char *>(out.data());
    for (qsizetype i = 0; i < n;) {
      if (i + 4 <= n) {
        quint64 four;
        std::memcpy(&four, s + i, sizeof four);
        // Tests four units at once: the mask keeps bits 7 to 15 of each, and zero means all four
        // are below 0x80 and take one byte each.
        if ((four & 0xFF80FF80FF80FF80ULL) == 0) {
          d[0] = static_cast<unsigned char>(s[i]);
          d[1] = static_cast<unsigned char>(s[i + 1]);
          d[2] = static_cast<unsigned char>(s[i + 2]);
          d[3] = static_cast<unsigned char>(s[i + 3]);
          d += 4;
          i += 4;
          continue;
        }
      }
      char32_t c = s[i++];
      if (c < 0x80) {
        *d++ = static_cast<unsigned char>(c);
        continue;
      }
      if (QChar::isSurrogate(c)) {
        // Here i already points at the unit after c. A lone surrogate gives a single byte: U+DCFF
        // turns back into FF, any other becomes "?".
        if (!QChar::isHighSurrogate(c) || i >= n || !QChar::isLowSurrogate(s[i])) {
          *d++ = IsKeptByte(char16_t(c)) ? static_cast<unsigned char>(c & 0xFF) : '?';
          continue;
        }
        c = QChar::surrogateToUcs4(char16_t(c), s[i++]);
      }
      // Only the leading bytes are written in the branches; the last continuation byte is common
      // to all of them and follows below. U+20AC gives E2 and 82 in the middle branch, then AC.
      if (c < 0x800) {
        *d++ = static_cast<unsigned char>(0xC0 | (c >> 6));
      } else if (c < 0x10000) {
        *d++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      } else {
        *d++ = static_cast<unsigned char>(0xF0 | (c >> 18));
        *d++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      }
      *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return out;
  }

private:
  // The units Bad produces when it keeps bytes. They are recognised by both kinds of this codec,
  // so text decoded with FKeepBytes may be encoded with the ordinary one.
  static bool IsKeptByte(char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; }

  template <class Emit>
  void Bad(const unsigned char *seq, int count, bool strict, Emit &emit, qint64 &i) const {
    if (strict)
      throw ECharsetEncodingError(HexValue(seq, count));
    // seq[0] is at least 0x80 here, as ASCII is handled before. The result therefore lies in
    // DC80..DCFF, exactly the range IsKeptByte accepts; byte FF becomes U+DCFF.
    emit(FKeepBytes ? char16_t(0xDC00 + seq[0]) : u'?');
    ++i; // go on with the byte after the lead byte
  }

  bool FKeepBytes;
};

// Copies units without looking at them: strict is ignored and lone surrogates pass in both
// directions. Bytes are put together low byte first by arithmetic, so the result does not depend
// on the machine's byte order.
class TUtf16Codec : public TCharsetCodec {
public:
  qint64 Decode(const char *data, qint64 size, qint64 maxUnits, bool, char16_t *dest,
                qint64 &consumed) const override {
    // An odd last byte is not counted and not reported as consumed; EncodingToUnicode relies on
    // this to notice it.
    qint64 units = size / 2;
    if (maxUnits >= 0 && units > maxUnits)
      units = maxUnits;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    if (dest)
      for (qint64 k = 0; k < units; ++k)
        dest[k] = char16_t(p[2 * k] | (p[2 * k + 1] << 8));
    consumed = units * 2;
    return units;
  }
  QByteArray Encode(QStringView text, bool) const override {
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    for (qsizetype k = 0; k < text.size(); ++k) {
      const char16_t u = text[k].unicode();
      out[2 * k] = char(u & 0xFF);
      out[2 * k + 1] = char(u >> 8);
    }
    return out;
  }
  int FixedCharSize() const override { return 2; }
};

class TTableCodec : public TCharsetCodec {
public:
  explicit TTableCodec(const char16_t table[256]) {
    std::copy(table, table + 256, FTable);
    // In this table 0 means "undefined" except at index 0. Decode and BuildReverse both test for
    // byte 0 separately for that reason.
    FTable[0] = 0;
  }

  qint64 Decode(const char *data, qint64 size, qint64 maxUnits, bool strict, char16_t *dest,
                qint64 &consumed) const override {
    qint64 n = size;
    if (maxUnits >= 0 && n > maxUnits)
      n = maxUnits;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    for (qint64 k = 0; k < n; ++k) {
      char16_t u = FTable[p[k]];
      if (u == 0 && p[k] != 0) {
        if (strict)
          throw ECharsetEncodingError(HexValue(p + k, 1));
        u = u'?';
      }
      if (dest)
        dest[k] = u;
    }
    consumed = n;
    return n;
  }

  QByteArray Encode(QStringView text, bool strict) const override {
    // The reverse map takes 64 KB per set, so it is built on the first Encode only. call_once is
    // needed because the same const codec serves several threads.
    std::call_once(FReverseOnce, [this] { BuildReverse(); });
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype o = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
      const char16_t u = text[k].unicode();
      unsigned char b = FReverse[u];
      // Unmapped units look up the byte for "?", so the result is checked by decoding it again. In
      // latin1, U+20AC finds byte 80, which decodes to U+20AC and is kept; U+0416 finds 3F, which
      // decodes to "?" and is therefore an error or a substitute.
      if (FTable[b] != u) {
        const bool pair =
            QChar::isHighSurrogate(u) && k + 1 < text.size() && text[k + 1].isLowSurrogate();
        if (strict)
          throw ECharsetEncodingError(CharacterText(text, k, pair ? 2 : 1));
        if (pair)
          ++k; // one "?" per character, not per code unit
      }
      out[o++] = char(b);
    }
    // Each unit gives at most one byte, so the buffer of text.size() suffices. It ends up too long
    // only where a surrogate pair was written as one "?".
    out.truncate(o);
    return out;
  }

  int FixedCharSize() const override { return 1; }
  const char16_t *ByteTable() const override { return FTable; }

private:
  void BuildReverse() const {
    FReverse.reset(new unsigned char[65536]);
    // 65536 entries cover every char16_t value, so Encode can index without a range check.
    std::fill(FReverse.get(), FReverse.get() + 65536, '?');
    for (int b = 0; b < 256; ++b)
      if (FTable[b] != 0 || b == 0)
        FReverse[FTable[b]] = static_cast<unsigned char>(b); // the higher byte wins
    // ...except over an ASCII character's own byte: where a set also has
    // an upper byte for "(", ")", ",", "-" or "." (armscii8), SQL text must
    // still carry them as the bytes a server reads as punctuation.
    for (int b = 0; b < 128; ++b)
      if (FTable[b] == char16_t(b))
        FReverse[b] = static_cast<unsigned char>(b);
  }

  char16_t FTable[256];
  mutable std::once_flag FReverseOnce;
  mutable std::unique_ptr<unsigned char[]> FReverse;
};

// Serves the multi-byte sets through glibc. The object holds only a name; the converter state
// lives in ThreadConverters, which lets several threads use one codec.
class TIconvCodec : public TCharsetCodec {
public:
  explicit TIconvCodec(const char *name) : FName(name) {}

  qint64 Decode(const char *data, qint64 size, qint64 maxUnits, bool strict, char16_t *dest,
                qint64 &consumed) const override {
    iconv_t cd = ThreadConverters(FName).decode;
    // Puts the shared handle back into its initial state, since an earlier call may have stopped
    // in the middle of a sequence or thrown.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(size);
    qint64 produced = 0;
    char16_t scratch[4096];
    while (inLeft > 0 && (maxUnits < 0 || produced < maxUnits)) {
      // Without a limit, dest must have room for one unit per input byte; that many is offered to
      // iconv. When only counting, the output goes to scratch in pieces of at most 4096 units.
      qint64 room = maxUnits < 0 ? (dest ? qint64(inLeft) : 4096) : maxUnits - produced;
      if (!dest && room > 4096)
        room = 4096;
      char16_t *target = dest ? dest + produced : scratch;
      char *outP = reinterpret_cast<char *>(target);
      size_t outLeft = size_t(room) * 2;
      const size_t r = iconv(cd, &in, &inLeft, &outP, &outLeft);
      const qint64 got = (reinterpret_cast<char16_t *>(outP) - target);
      produced += got;
      if (r != size_t(-1))
        break;
      // Output full. If something was written, the loop continues with the next piece or ends at
      // maxUnits.
      if (errno == E2BIG) {
        if (got == 0)
          break; // a surrogate pair does not fit in what is left
        continue;
      }
      if (errno == EINVAL)
        break; // incomplete sequence at the end
      // EILSEQ
      if (strict)
        throw ECharsetEncodingError(
            HexValue(reinterpret_cast<const unsigned char *>(in), inLeft > 1 ? 2 : 1));
      // A converter of several steps reports the bad byte even when the
      // output is full: its "?" goes into the next call.
      if (maxUnits >= 0 && produced >= maxUnits)
        break;
      if (dest)
        dest[produced] = u'?';
      ++produced;
      // Skips one byte only, so a valid character that begins right after the bad byte is still
      // found. The reset then clears whatever the converter remembered of the broken sequence.
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // iconv advances in past complete sequences only, so an unfinished one at the end stays
    // outside consumed.
    consumed = in - data;
    return produced;
  }

  QByteArray Encode(QStringView text, bool strict) const override {
    iconv_t cd = ThreadConverters(FName).encode;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv wants a non-const input pointer, so it works on a copy. The copy also gives the base
    // from which the position of a failing unit is computed.
    QByteArray units(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    char *in = units.data();
    size_t inLeft = size_t(units.size());
    QByteArray out;
    out.resize(text.size() * 2 + 16);
    size_t done = 0;
    for (;;) {
      char *outP = out.data() + done;
      size_t outLeft = size_t(out.size()) - done;
      // With no input left, iconv gets a null pointer, which asks it to finish its state. This
      // happens for an empty text and when the finishing step below had to repeat with a larger
      // buffer.
      const size_t r = iconv(cd, inLeft ? &in : nullptr, &inLeft, &outP, &outLeft);
      done = size_t(outP - out.data());
      if (r != size_t(-1)) {
        if (inLeft == 0) {
          // Finish a converter that holds state (shift sequences).
          outP = out.data() + done;
          outLeft = size_t(out.size()) - done;
          if (iconv(cd, nullptr, nullptr, &outP, &outLeft) != size_t(-1) || errno != E2BIG) {
            done = size_t(outP - out.data());
            break;
          }
          out.resize(out.size() * 2);
          continue;
        }
        continue;
      }
      if (errno == E2BIG) {
        // The added 16 guarantees growth even from a small buffer. Input and output positions are
        // kept in in and done, so the conversion resumes where it stopped; outP is recomputed
        // because resizing may move the data.
        out.resize(out.size() * 2 + 16);
        continue;
      }
      // An unmappable or lone-surrogate code unit.
      const qsizetype pos = (in - units.data()) / 2;
      // All errors other than a full buffer arrive here, including a high surrogate that ends the
      // text. A complete pair counts as one character: one "?" and four input bytes skipped.
      const bool pair =
          pos + 1 < text.size() && text[pos].isHighSurrogate() && text[pos + 1].isLowSurrogate();
      if (strict)
        throw ECharsetEncodingError(CharacterText(text, pos, pair ? 2 : 1));
      if (done + 1 > size_t(out.size()))
        out.resize(out.size() * 2 + 16);
      out[qsizetype(done++)] = '?';
      const size_t skip = pair ? 4 : 2;
      in += qMin(skip, inLeft);
      inLeft -= qMin(skip, inLeft);
      if (inLeft == 0)
        break;
    }
    out.truncate(qsizetype(done));
    return out;
  }

private:
  // Only the pointer is kept, so the name must outlive the codec. String literals do; a temporary
  // QByteArray would not.
  const char *FName;
};

// IBM-943: the lead-byte rows and the single bytes of its own rules; the
// row values come from the glibc IBM943 converter.
class TCp943Codec : public TCharsetCodec {
public:
  // Decides whether a byte takes a second one with it. Decode, Build and the single-byte loop all
  // depend on this split, so a byte is either a lead byte or a single character, not both.
  static bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x84) || (b >= 0x87 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA) ||
           (b >= 0xF0 && b <= 0xFC);
  }

  static char16_t SingleByte(unsigned char b) {
    // Half-width katakana lie at a fixed distance: A1 + FEC0 = FF61, up to DF, which gives FF9F.
    if (b >= 0xA1 && b <= 0xDF)
      return char16_t(b + 0xFEC0);
    switch (b) {
    case 0x1C:
      return 0x007F;
    case 0x5C:
      return 0x00A5;
    case 0x7F:
      return 0x007E;
    default:
      return b;
    }
  }

  qint64 Decode(const char *data, qint64 size, qint64 maxUnits, bool strict, char16_t *dest,
                qint64 &consumed) const override {
    std::call_once(FOnce, [this] { Build(); });
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qint64 i = 0, produced = 0;
    while (i < size && (maxUnits < 0 || produced < maxUnits)) {
      const unsigned char b = p[i];
      char16_t u;
      if (IsLead(b)) {
        if (i + 1 >= size)
          break; // the trail byte may follow
        // The rows have 256 entries, so any trail byte can index them; values outside 40..FC stay
        // zero and count as unmapped. An unmapped pair uses up both bytes for one "?", unlike the
        // UTF-8 decoder, which retries at the second byte.
        u = FRows[b][p[i + 1]];
        if (u == 0) {
          if (strict)
            throw ECharsetEncodingError(HexValue(p + i, 2));
          u = u'?';
        }
        i += 2;
      } else {
        u = SingleByte(b);
        ++i;
      }
      if (dest)
        dest[produced] = u;
      ++produced;
    }
    consumed = i;
    return produced;
  }

  QByteArray Encode(QStringView text, bool strict) const override {
    std::call_once(FOnce, [this] { Build(); });
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype k = 0; k < text.size(); ++k) {
      const char16_t u = text[k].unicode();
      const quint16 e = FEncode[u];
      // Zero marks a unit without a code, except for U+0000, whose code really is 0.
      if (e == 0 && u != 0) {
        const bool pair =
            QChar::isHighSurrogate(u) && k + 1 < text.size() && text[k + 1].isLowSurrogate();
        if (strict)
          throw ECharsetEncodingError(CharacterText(text, k, pair ? 2 : 1));
        if (pair)
          ++k;
        out += '?';
      } else if (e > 0xFF) {
        out += char(e >> 8);
        out += char(e & 0xFF);
      } else {
        out += char(e);
      }
    }
    return out;
  }

private:
  // Asks the converter for about ten thousand pairs, 53 lead bytes by 189 trail bytes, each
  // through DecodeAlone. That is why it runs once, on first use, and not when the codec is
  // created.
  void Build() const {
    FEncode.reset(new quint16[65536]());
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLead(static_cast<unsigned char>(lead)))
        continue;
      FRows[lead].reset(new char16_t[256]());
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                       static_cast<unsigned char>(trail)};
        const char16_t u = DecodeAlone("IBM943", pair, 2);
        FRows[lead][trail] = u;
        // When several pairs decode to the same unit, the first in ascending order is used for
        // encoding; the others can still be decoded.
        if (u != 0 && FEncode[u] == 0)
          FEncode[u] = quint16((lead << 8) | trail);
      }
    }
    // Runs after the pairs and overwrites them. Counting down leaves the lowest byte in place:
    // both 7F and 7E decode to U+007E, and encoding gives 7E.
    for (int b = 0xFF; b >= 0; --b)
      if (!IsLead(static_cast<unsigned char>(b)))
        FEncode[SingleByte(static_cast<unsigned char>(b))] = quint16(b); // single bytes win
  }

  mutable std::once_flag FOnce;
  mutable std::unique_ptr<char16_t[]> FRows[256];
  mutable std::unique_ptr<quint16[]> FEncode;
};

// Builds the 256 entries in three layers: ASCII below 0x80, then the own table or the converter's
// answers, then the remaps. The converter branch also replaces the ASCII half, which EBCDIC sets
// need because their letters and digits lie elsewhere.
std::unique_ptr<TCharsetCodec> MakeTableCodec(const char *source, const std::vector<Remap> &remaps,
                                              bool holesKeepByte) {
  char16_t table[256];
  for (int b = 0; b < 128; ++b)
    table[b] = char16_t(b);
  const QByteArray name(source);
  if (name == kGeostd8) {
    std::copy(kGeostd8High, kGeostd8High + 128, table + 128);
  } else if (name == kKeybcs2) {
    std::copy(kKeybcs2High, kKeybcs2High + 128, table + 128);
  } else if (name == kSwe7) {
    // A seven-bit set: the upper half and 7F are undefined. Some ASCII positions hold national
    // letters instead, for example 5B is U+00C4, so "[" has no byte in this set and encodes as
    // "?".
    for (int b = 128; b < 256; ++b)
      table[b] = 0;
    table[0x7F] = 0;
    const Remap swe7[] = {{0x40, 0x00C9}, {0x5B, 0x00C4}, {0x5C, 0x00D6}, {0x5D, 0x00C5},
                          {0x5E, 0x00DC}, {0x60, 0x00E9}, {0x7B, 0x00E4}, {0x7C, 0x00F6},
                          {0x7D, 0x00E5}, {0x7E, 0x00FC}};
    for (const Remap &r : swe7)
      table[r.byte] = r.unit;
  } else {
    for (int b = 0; b < 256; ++b) {
      const unsigned char byte = static_cast<unsigned char>(b);
      // Byte 0 is not asked for, because DecodeAlone's 0 would be read as a hole.
      table[b] = b == 0 ? 0 : DecodeAlone(source, &byte, 1);
      if (table[b] == 0 && holesKeepByte)
        table[b] = char16_t(b);
    }
  }
  for (const Remap &r : remaps)
    table[r.byte] = r.unit;
  return std::make_unique<TTableCodec>(table);
}

// ---------------------------------------------------------------------------
// The system ANSI code page

std::mutex gAnsiMutex;
// Owns the codecs by code page. Entries are not removed, so references handed out by
// SystemAnsiCodec stay valid after the page is switched. Access only with gAnsiMutex held.
std::map<quint16, std::unique_ptr<TCharsetCodec>> gAnsiCodecs;
// Null until EnsureAnsi has run, and used as its "already done" test. Readers load it without
// taking the mutex.
std::atomic<const TCharsetCodec *> gAnsiCodec{nullptr};
std::atomic<quint16> gAnsiCodePage{0};

// Returns null when iconv does not know the page, and remembers nothing in that case, so a later
// call asks again.
const TCharsetCodec *AnsiCodecFor(quint16 codePage) {
  // called with gAnsiMutex held
  auto it = gAnsiCodecs.find(codePage);
  if (it != gAnsiCodecs.end())
    return it->second.get();
  const QByteArray name = "CP" + QByteArray::number(codePage);
  if (!IconvAvailable(name.constData()))
    return nullptr;
  std::unique_ptr<TCharsetCodec> codec;
  if (codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950) {
    // The codec keeps the pointer it is given, so it must get one of these literals; the local
    // name above dies with this call.
    static const char *const names[] = {"CP932", "CP936", "CP949", "CP950"};
    for (const char *n : names)
      if (name == n)
        codec = std::make_unique<TIconvCodec>(n);
  } else if (codePage == 65001) {
    codec = std::make_unique<TUtf8Codec>();
  } else {
    // Holes keep their byte here, so a byte the page leaves undefined decodes to the code point of
    // the same number and encodes back unchanged.
    codec = MakeTableCodec(name.constData(), kNone, true);
  }
  const TCharsetCodec *result = codec.get();
  gAnsiCodecs.emplace(codePage, std::move(codec));
  return result;
}

void EnsureAnsi() {
  if (gAnsiCodec.load(std::memory_order_acquire))
    return;
  std::lock_guard<std::mutex> lock(gAnsiMutex);
  // Second test under the lock: another thread may have finished the set-up between the first test
  // and the lock.
  if (gAnsiCodec.load())
    return;
  quint16 cp = 1252;
  bool ok = false;
  // The environment can choose the page. A missing, non-numeric, out-of-range or unknown value
  // falls back to 1252.
  const int fromEnv = qEnvironmentVariableIntValue("TESSALY_ANSI_CODEPAGE", &ok);
  const TCharsetCodec *codec = nullptr;
  if (ok && fromEnv > 0 && fromEnv < 65535) {
    codec = AnsiCodecFor(quint16(fromEnv));
    if (codec)
      cp = quint16(fromEnv);
  }
  if (!codec)
    codec = AnsiCodecFor(cp);
  gAnsiCodePage.store(cp);
  // Stored last, with release order: a thread that sees the codec also sees the page number stored
  // just before it.
  gAnsiCodec.store(codec, std::memory_order_release);
}

// Indexed by the MySQL character-set number, so positions must not change. Entries 1 to 25 name
// the same sets as rows 1 to 25 of Infos.
const char *const kMySqlNames[MyCharsetTypeCount] = {
    "",        "latin1", "armscii8",        "ascii",  "cp850",   "cp852",  "cp866",  "cp1250",
    "cp1251",  "cp1256", "cp1257",          "dec8",   "geostd8", "greek",  "hebrew", "hp8",
    "keybcs2", "koi8r",  "koi8u",           "latin2", "latin5",  "latin7", "macce",  "macroman",
    "swe7",    "utf8",   "Windows charset", "euc-kr", "big5",    "gbk",    "utf8mb4"};

} // namespace

// ---------------------------------------------------------------------------

ECharsetEncodingError::ECharsetEncodingError(const QString &symbol)
    : EConversionError(QStringLiteral("Can't convert symbol ") + symbol) {}

ECharsetEncodingError::ECharsetEncodingError(const QByteArray &symbol)
    : ECharsetEncodingError(AnsiToUnicode(symbol)) {}

TCharsetCodec::~TCharsetCodec() = default;

// Kept outside GetCharsetCodec, whose ctUtf8 codec writes "?" for bad bytes. Use this one where
// raw bytes inside UTF-8 text have to survive a round trip.
const TCharsetCodec &ByteKeepingUtf8Codec() {
  static const TUtf8Codec codec(true);
  return codec;
}

// The reference stays valid until the program ends. Sets with Path::None, such as ctUtf16 and
// ctBase64, have a row for their names but raise here.
const TCharsetCodec &GetCharsetCodec(TCharsetType charset) {
  const CharsetInfo *info = InfoOf(charset);
  if (!info || info->path == Path::None)
    RaiseCodePageNotDefined();
  // Not stored in codecs below: the system page may change between two calls, so the current codec
  // is asked for each time.
  if (info->path == Path::Ansi)
    return SystemAnsiCodec();
  static std::once_flag once[CharsetTypeCount];
  static std::unique_ptr<TCharsetCodec> codecs[CharsetTypeCount];
  // One flag per set, so building one does not block the others. If building throws, call_once
  // leaves the flag unset and the next call tries again.
  std::call_once(once[charset], [&] {
    switch (info->path) {
    case Path::Utf8:
      codecs[charset] = std::make_unique<TUtf8Codec>();
      break;
    case Path::Utf16Raw:
      codecs[charset] = std::make_unique<TUtf16Codec>();
      break;
    case Path::Cp943:
      codecs[charset] = std::make_unique<TCp943Codec>();
      break;
    case Path::Iconv:
      codecs[charset] = std::make_unique<TIconvCodec>(info->iconvName);
      break;
    default:
      codecs[charset] = MakeTableCodec(info->iconvName, info->remaps, info->holesKeepByte);
      break;
    }
  });
  return *codecs[charset];
}

quint16 GetSystemAnsiCodePage() {
  EnsureAnsi();
  return gAnsiCodePage.load();
}

bool SetSystemAnsiCodePage(quint16 codePage) {
  // Must come before the lock, because EnsureAnsi takes the same non-recursive mutex. It also
  // makes sure the default is set first and cannot overwrite the page chosen here later.
  EnsureAnsi();
  std::lock_guard<std::mutex> lock(gAnsiMutex);
  const TCharsetCodec *codec = AnsiCodecFor(codePage);
  if (!codec)
    return false;
  gAnsiCodePage.store(codePage);
  gAnsiCodec.store(codec, std::memory_order_release);
  return true;
}

const TCharsetCodec &SystemAnsiCodec() {
  EnsureAnsi();
  return *gAnsiCodec.load(std::memory_order_acquire);
}

QString AnsiToUnicode(const QByteArray &bytes) {
  // One unit per byte is enough: none of the codecs produces more units than it reads bytes.
  // Multi-byte pages use fewer, and the rest is cut off below.
  QString result(bytes.size(), Qt::Uninitialized);
  qint64 consumed = 0;
  const qint64 n = SystemAnsiCodec().Decode(bytes.constData(), bytes.size(), -1, false,
                                            reinterpret_cast<char16_t *>(result.data()), consumed);
  result.truncate(n);
  return result;
}

QByteArray UnicodeToAnsi(const QString &text) {
  return SystemAnsiCodec().Encode(text, false);
}

TCharsetType MySqlCharsetToEncoding(int charset) {
  // Bit 7 is ignored, so 0x99 is treated as 0x19 = 25 and gives ctUtf8. Numbers 1 to 25 are the
  // same in both enumerations; the others are mapped one by one, and unknown ones give
  // ctUndefined.
  const int v = charset & 0x7F;
  if (v >= 1 && v <= 25)
    return TCharsetType(v);
  switch (v) {
  case myctKSC5601:
    return ctKSC5601;
  case myctBig5:
    return ctBig5;
  case myctGbk:
    return ctGB2312;
  case myctUtf8mb4:
    return ctUtf8;
  default:
    return ctUndefined;
  }
}

QString GetMySqlCharsetName(int charset) {
  if (charset <= 0 || charset >= MyCharsetTypeCount)
    return QString();
  return QString::fromLatin1(kMySqlNames[charset]);
}

// The server writes this set without the hyphen that the name table has; the other names are used
// as they stand.
QString GetMySqlServerCharsetName(int charset) {
  if (charset == myctKSC5601)
    return QStringLiteral("euckr");
  return GetMySqlCharsetName(charset);
}

// Compares whole names without regard to case. An empty name matches entry 0, whose text is empty,
// and so gives number 0 rather than falling through to the end.
TMyCharsetType FindMySqlCharsetByName(const QString &name) {
  for (int i = 0; i < MyCharsetTypeCount; ++i)
    if (QString::compare(QString::fromLatin1(kMySqlNames[i]), name, Qt::CaseInsensitive) == 0)
      return TMyCharsetType(i);
  return myctUnknown;
}

QList<QPair<QString, TMyCharsetType>> GetMySqlCharsetList() {
  QList<QPair<QString, TMyCharsetType>> result;
  // Stops one short of the last number. Numbers that map to ctUndefined have an empty display name
  // and are left out too.
  for (int i = 0; i < MyCharsetTypeCount - 1; ++i) {
    const QString display = GetEncodingDisplayName(MySqlCharsetToEncoding(i));
    if (!display.isEmpty())
      result.append({display, TMyCharsetType(i)});
  }
  return result;
}

void FillMySqlCharsetList(TStrings *list) {
  list->BeginUpdate();
  list->Clear();
  // The MySQL number travels in the object pointer itself. Read it back by casting to an integer;
  // there is no object behind it to call or delete.
  for (const auto &[display, code] : GetMySqlCharsetList())
    list->AddObject(display, reinterpret_cast<QObject *>(quintptr(code)));
  if (auto *sl = dynamic_cast<TStringList *>(list))
    sl->Sort();
  list->EndUpdate();
}

QString GetEncodingDisplayName(int charset) {
  const CharsetInfo *info = InfoOf(charset);
  return info ? QString::fromLatin1(info->displayName) : QString();
}

QString GetEncodingName(int charset) {
  const CharsetInfo *info = InfoOf(charset);
  return info ? QString::fromLatin1(info->name) : QString();
}

TCharsetType FindEncodingByDisplayName(const QString &displayName) {
  for (int i = 0; i < CharsetTypeCount; ++i)
    if (QString::compare(GetEncodingDisplayName(i), displayName, Qt::CaseInsensitive) == 0)
      return TCharsetType(i);
  return ctUndefined;
}

quint16 GetEncodingCodePage(int charset) {
  // Bit 7 is masked off as in MySqlCharsetToEncoding, whereas the name functions above take the
  // number as it is.
  const CharsetInfo *info = InfoOf(charset & 0x7F);
  return info ? info->codePage : NoCodePage;
}

TCharsetType GetSystemEncoding() {
  const quint16 cp = GetSystemAnsiCodePage();
  // The first match wins: page 1252 gives ctLatin1, although ctAscii and ctCp1252 carry the same
  // page further down.
  for (int i = 0; i < CharsetTypeCount; ++i)
    if (Infos()[size_t(i)].codePage == cp)
      return TCharsetType(i);
  return ctUndefined;
}

bool IsMultiByteEncoding(TCharsetType charset) {
  // Tests positions in Infos, not properties of the rows, so the ranges must be adjusted whenever
  // a set is added before or between them.
  return (charset >= 25 && charset <= 28) || (charset >= 54 && charset <= 58) ||
         (charset >= 66 && charset <= 70);
}

// Works for Path::Table only; ctAscii and ctUndefined raise even when the current system codec is
// a table. The 256 entries belong to the codec and live as long as the program; a zero at a
// non-zero index means an undefined byte.
const char16_t *GetEncodingTable(TCharsetType charset) {
  const CharsetInfo *info = InfoOf(charset);
  if (!info || info->path != Path::Table)
    RaiseCodePageNotDefined();
  return GetCharsetCodec(charset).ByteTable();
}

QByteArray UnicodeToEncoding(const QString &text, TCharsetType charset, bool strict) {
  return GetCharsetCodec(charset).Encode(text, strict);
}

QString EncodingToUnicode(const QByteArray &bytes, TCharsetType charset) {
  const TCharsetCodec &codec = GetCharsetCodec(charset);
  QString result(bytes.size() + 1, Qt::Uninitialized);
  qint64 consumed = 0;
  qint64 n = codec.Decode(bytes.constData(), bytes.size(), -1, false,
                          reinterpret_cast<char16_t *>(result.data()), consumed);
  // Only raw UTF-16 has a fixed size of 2. Its odd last byte becomes a character of the same
  // number: 41 00 42 gives "AB".
  if (codec.FixedCharSize() == 2 && consumed < bytes.size()) // an odd last byte
    result[n++] = QChar(static_cast<unsigned char>(bytes.back()));
  result.truncate(n);
  return result;
}

QByteArray UnicodeToMySqlCharset(const QString &text, TMyCharsetType charset) {
  return UnicodeToEncoding(text, MySqlCharsetToEncoding(charset));
}

void WriteEncodingBOM(TStream *stream, TCharsetType charset) {
  // The mark is only valid at the very start, so a stream that already holds data is refused
  // before anything is written. Sets other than the three below get no mark.
  if (stream->Size() != 0)
    throw Exception(QStringLiteral("Stream size is not equal zero"));
  if (charset == ctUndefined || charset == ctUnicode)
    stream->WriteBuffer("\xFF\xFE", 2);
  else if (charset == ctUtf8)
    stream->WriteBuffer("\xEF\xBB\xBF", 3);
}

void ConvertUnicodeStreamToEncoding(TCharsetType charset, TStream *stream) {
  if (charset == ctUnicode)
    return;
  // Fetched before the stream is touched, so a set without a codec raises while the contents are
  // still intact.
  const TCharsetCodec &codec = GetCharsetCodec(charset);
  // The stream is expected to hold UTF-16 text behind a two-byte mark, which is skipped. For UTF-8
  // the mark is read as text, and U+FEFF then encodes to EF BB BF, the UTF-8 mark.
  stream->SetPosition(charset == ctUtf8 ? 0 : 2);
  QByteArray units = stream->ReadAll();
  if (units.size() % 2)
    units.chop(1);
  const QStringView text(reinterpret_cast<const char16_t *>(units.constData()), units.size() / 2);
  QByteArray out;
  constexpr qsizetype Chunk = 8192;
  for (qsizetype at = 0; at < text.size();) {
    qsizetype n = qMin(Chunk, text.size() - at);
    // Without this a pair lying across two pieces would be encoded as two lone halves and come out
    // as two "?". The piece grows to 8193 units, and the test at + n < text.size() ensures that
    // the extra unit exists.
    if (at + n < text.size() && text[at + n - 1].isHighSurrogate())
      ++n; // keep a surrogate pair in one piece
    out += codec.Encode(text.mid(at, n), false);
    at += n;
  }
  stream->SetPosition(0);
  // Emptied first because the result may be shorter than the UTF-16 text, whose tail would
  // otherwise remain. The full result is already in memory at this point, and the position ends at
  // 0, ready for reading.
  stream->SetSize(0);
  stream->WriteBuffer(out);
  stream->SetPosition(0);
}
