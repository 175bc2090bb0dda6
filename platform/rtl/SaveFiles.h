#pragma once

class QSaveFile;

// Commits a file written through QSaveFile only when every byte written
// reached it. The library's own commit replaces the target even when the
// last buffered write failed (a full disk, a file size limit), which would
// leave a cut file in place of the old one; here the old file stays, the
// temporary one goes with the QSaveFile, and the file's error string says
// why.
bool CommitSaveFile(QSaveFile &file);
