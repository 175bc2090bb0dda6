#pragma once

class QByteArray;
class QFileDevice;
class QSaveFile;

// Hands a file's buffered bytes to the disk; false when they did not all
// get there (a full disk, a file size limit), with the system's reason in
// the file's error string. A QFile or QSaveFile keeps small writes in its
// buffer, so write() succeeds and the failure comes only here; closing the
// file would drop it unseen.
bool FlushWholeFile(QFileDevice &file);

// Writes the bytes whole: false when the disk took only part of them, with
// the system's reason in the file's error string. A write larger than the
// file's buffer goes straight to the disk, and when only part of it fits,
// write() answers the shorter count without an error, so that a check for
// a negative answer takes a cut file for a whole one.
bool WriteWholeBytes(QFileDevice &file, const QByteArray &bytes);

// Commits a file written through QSaveFile only when every byte written
// reached it. The library's own commit replaces the target even when the
// last buffered write failed, which would leave a cut file in place of the
// old one; here the old file stays, the temporary one goes with the
// QSaveFile, and the file's error string says why.
bool CommitSaveFile(QSaveFile &file);
