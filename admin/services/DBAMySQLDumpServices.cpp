// The services that run the client programs: the option file, the run of a
// client step, the dump and the restore of dump files.

#include "admin/services/DBAMySQLServices.h"

#include "admin/services/SubprocessWrapper.h"
#include "foundation/core/SecretMask.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/SaveFiles.h"
#include "sqllang/SqlTextRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QSet>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <exception>

namespace {

// The encoding of the client's output and of our headers for a MySQL
// character set name.
QString EncodingForCharset(const QString &charset) {
  const QString name = charset.trimmed().toLower();
  if (name.isEmpty() || name.startsWith(QLatin1String("utf8")))
    return QStringLiteral("UTF-8");
  if (name == QLatin1String("latin1"))
    return QStringLiteral("windows-1252");
  if (name == QLatin1String("ascii"))
    return QStringLiteral("US-ASCII");
  if (name == QLatin1String("utf16"))
    return QStringLiteral("UTF-16BE");
  if (QStringEncoder(name.toUtf8().constData()).isValid())
    return name;
  return QStringLiteral("UTF-8");
}

// The bytes of the client's arguments. The names of databases, tables and
// views (those after "--", and the value of "--database=") go in the
// encoding of the character set the client talks to the server in: the
// client sends them on as they are, and the server reads them in that set.
// Everything else goes as the system's text. False, with the name, when a
// name has no form in that encoding.
bool ClientArgumentBytes(const QStringList &args, const QString &encoding, QList<QByteArray> &bytes,
                         QString &badName) {
  bytes.clear();
  const QString database = QStringLiteral("--database=");
  const auto encodeName = [&encoding](const QString &name, QByteArray &out) {
    QStringEncoder encoder(encoding.toUtf8().constData(), QStringEncoder::Flag::Stateless);
    if (!encoder.isValid()) {
      out = QFile::encodeName(name);
      return true;
    }
    out = encoder(name);
    if (encoder.hasError())
      return false;
    // A set that is no superset of ASCII (UTF-16) cannot go through a
    // command line; the client refuses it anyway.
    if (out.contains('\0'))
      out = QFile::encodeName(name);
    return true;
  };
  bool names = false;
  for (const QString &arg : args) {
    QByteArray out;
    if (names) {
      if (!encodeName(arg, out)) {
        badName = arg;
        return false;
      }
    } else if (arg.startsWith(database)) {
      if (!encodeName(arg.mid(database.size()), out)) {
        badName = arg.mid(database.size());
        return false;
      }
      out.prepend(QFile::encodeName(database));
    } else {
      out = QFile::encodeName(arg);
      names = arg == QLatin1String("--");
    }
    bytes << out;
  }
  return true;
}

} // namespace

QString FindClientProgram(const QStringList &names, const QString &folder) {
  for (const QString &name : names) {
    const QString path = folder.trimmed().isEmpty()
                             ? QStandardPaths::findExecutable(name)
                             : QStandardPaths::findExecutable(name, {folder.trimmed()});
    if (!path.isEmpty())
      return path;
  }
  return QString();
}

QString ClientProgramNotFoundMessage(const QStringList &names, const QString &folder) {
  QString text = QStringLiteral("Client utility '%1' not found").arg(names.value(0));
  if (names.size() > 1)
    text += QStringLiteral(" (nor '%1')").arg(names.mid(1).join(QStringLiteral("', '")));
  text += folder.trimmed().isEmpty()
              ? QStringLiteral(" on PATH.")
              : QStringLiteral(" in the folder \"%1\".").arg(folder.trimmed());
  return text;
}

QString ClientOptionFileText(const QString &group, const QString &password) {
  QString value;
  for (const QChar c : password) {
    switch (c.unicode()) {
    case '\\':
      value += QStringLiteral("\\\\");
      break;
    case '"':
      value += QStringLiteral("\\\"");
      break;
    case '\n':
      value += QStringLiteral("\\n");
      break;
    case '\r':
      value += QStringLiteral("\\r");
      break;
    default:
      value += c;
    }
  }
  return QStringLiteral("[%1]\npassword=\"%2\"\n").arg(group, value);
}

QString ShownCommandLine(const QString &program, const QStringList &arguments) {
  QStringList parts{QFileInfo(program).fileName()};
  for (const QString &arg : arguments) {
    if (arg.isEmpty() || arg.contains(QLatin1Char(' ')) || arg.contains(QLatin1Char('"')) ||
        arg.contains(QLatin1Char('\''))) {
      QString quoted = arg;
      quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
      quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
      parts << QLatin1Char('"') + quoted + QLatin1Char('"');
    } else {
      parts << arg;
    }
  }
  return parts.join(QLatin1Char(' '));
}

bool SplitDumpFileName(const QString &baseName, const QByteArray &fileStart, QString &database,
                       QString &table) {
  int split = int(baseName.indexOf(QLatin1Char('_')));
  if (split < 0)
    return false;
  if (baseName.indexOf(QLatin1Char('_'), split + 1) >= 0) {
    // Two or more: the dump's own header may name the database, in the
    // bytes of the dump's character set: UTF-8 by default, a single-byte
    // set (read as Latin-1) otherwise.
    const QByteArray start = fileStart.left(512);
    const qsizetype host = start.indexOf("-- Host: ");
    const qsizetype at = host < 0 ? -1 : start.indexOf("Database: ", host);
    if (at >= 0) {
      const qsizetype from = at + 10;
      qsizetype end = from;
      while (end < start.size() && start[end] != '\r' && start[end] != '\n')
        ++end;
      // The client writes the name as it is, a blank at either end
      // included; a header edited by hand may have lost or gained some.
      const QByteArray line = start.mid(from, end - from);
      QStringList names;
      for (const QByteArray &bytes : {line, line.trimmed()}) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString asUtf8 = utf8(bytes);
        if (!utf8.hasError())
          names << asUtf8;
        names << QString::fromLatin1(bytes);
      }
      for (const QString &name : names)
        if (!name.isEmpty() && name.size() < baseName.size() - 1 && baseName.startsWith(name) &&
            baseName[name.size()] == QLatin1Char('_')) {
          split = int(name.size());
          break;
        }
    }
  }
  database = baseName.left(split);
  table = baseName.mid(split + 1);
  return true;
}

// --- TMyClientProgramService -------------------------------------------------

TMyClientProgramService::TMyClientProgramService() = default;

TMyClientProgramService::~TMyClientProgramService() {
  DeleteTempConfigFile();
}

void TMyClientProgramService::DoBeforeExecute() {
  // The client connects by itself: no session of ours is opened.
  TCoreService::DoBeforeExecute();
  FInterrupted = false;
}

QStringList TMyClientProgramService::ConnectionArguments() const {
  return {QStringLiteral("--host=") + FConnect.Host, QStringLiteral("--port=") + FConnect.Port,
          QStringLiteral("--user=") + FConnect.User};
}

void TMyClientProgramService::PrepareCmdLinePwd() {
  DeleteTempConfigFile();
  if (FConnect.Password.isEmpty())
    return;
  // A folder of our own (mode 0700) and in it a file that only its owner
  // reads (mode 0600), made exclusively.
  if (!FTempDir) {
    FTempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                               QStringLiteral("/tessaly-client-XXXXXX"));
    if (!FTempDir->isValid())
      throw Exception(
          QStringLiteral("The temporary folder for the client's options cannot be made."));
    QFile::setPermissions(FTempDir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QTemporaryFile file(FTempDir->path() + QStringLiteral("/options-XXXXXX.cnf"));
  file.setAutoRemove(false);
  if (!file.open())
    throw Exception(
        QStringLiteral("The client's option file cannot be made: %1").arg(file.errorString()));
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  FTempConfigFileName = file.fileName();
}

void TMyClientProgramService::WriteTempConfigFile() {
  if (FTempConfigFileName.isEmpty())
    return;
  QFile file(FTempConfigFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(ClientOptionFileText(OptionGroup(), FConnect.Password).toUtf8()) < 0 ||
      !FlushWholeFile(file))
    throw Exception(
        QStringLiteral("The client's option file cannot be written: %1").arg(file.errorString()));
}

void TMyClientProgramService::DeleteTempConfigFile() {
  if (FTempConfigFileName.isEmpty())
    return;
  QFile::remove(FTempConfigFileName);
  FTempConfigFileName.clear();
}

QString ClientLineExcerpt(const QString &line, int maxLength) {
  QString text;
  text.reserve(qMin(line.size(), qsizetype(maxLength) + 3));
  for (const QChar c : line) {
    if (text.size() >= maxLength) {
      text += QStringLiteral("...");
      break;
    }
    const bool printable =
        c == u'\t' || c.isSurrogate() || (c.isPrint() && c != QChar::ReplacementCharacter);
    text += printable ? c : QLatin1Char('?');
  }
  return text;
}

namespace {
// The line the command-line client prints before and after the statement
// that failed.
const QString kStatementRule = QStringLiteral("--------------");
} // namespace

void TMyClientProgramService::ReportClientLine(const QString &message) {
  const QString line = ClientLineExcerpt(message);
  if (line.startsWith(QLatin1Char('-')))
    DoMessage(line, smsInfo);
  else if (line.startsWith(WarningPrefix()))
    DoMessage(line, smsServerInfo);
  else {
    DoMessage(line, smsError);
    StepFailed();
  }
}

void TMyClientProgramService::ReportFailedStatement() {
  if (FFailedStatement.isEmpty())
    return;
  // The statement is shown as a whole text, so that a password on another
  // line than its keywords is hidden too; the error that follows may quote
  // it.
  const QString statement = FFailedStatement.join(QLatin1Char('\n'));
  FFailedStatement.clear();
  FStatementSecrets = FindSecrets(statement);
  for (const QString &line : MaskSecrets(statement).split(QLatin1Char('\n')))
    if (!line.isEmpty())
      ReportClientLine(line);
}

bool TMyClientProgramService::ReadWrapperMessages() {
  if (!FWrapper->GetOutput(nullptr, &FWrapperMessages)) {
    DoMessage(FWrapper->GetError(), smsError);
    return false;
  }
  for (const QString &message : FWrapperMessages) {
    if (message == kStatementRule) {
      // The statement between two rules is the script's text as the
      // client ran it: its passwords are no part of the log.
      if (FInFailedStatement)
        ReportFailedStatement();
      FInFailedStatement = !FInFailedStatement;
      ReportClientLine(message);
      continue;
    }
    if (FInFailedStatement) {
      FFailedStatement << message;
      continue;
    }
    if (message.isEmpty())
      continue;
    ReportClientLine(MaskSecrets(MaskSecretValues(message, FStatementSecrets)));
  }
  return true;
}

void TMyClientProgramService::EndClientMessages() {
  FInFailedStatement = false;
  ReportFailedStatement();
  FStatementSecrets.clear();
}

void TMyClientProgramService::StepFailed() {
  FStepFailed = true;
  SetSuccess(false);
}

bool TMyClientProgramService::RunClientStep(const QString &inFile, const QString &outFile,
                                            bool overwrite, int maxInterval,
                                            const QString &shownSuffix) {
  FStepFailed = false;
  FInFailedStatement = false;
  FFailedStatement.clear();
  FStatementSecrets.clear();
  QStringList arguments;
  if (!FTempConfigFileName.isEmpty())
    arguments << QStringLiteral("--defaults-extra-file=") + FTempConfigFileName;
  arguments << FCmdLine << FCmdLineEx;
  FWrapper->SetProgram(FClientPath);
  FWrapper->SetArguments(arguments);
  QList<QByteArray> argumentBytes;
  QString badName;
  const bool namesFit = ClientArgumentBytes(arguments, FEncodingName, argumentBytes, badName);
  FWrapper->SetArgumentBytes(argumentBytes);
  FWrapper->SetWorkingDirectory(QFileInfo(FClientPath).absolutePath());
  FWrapper->SetEncoding(FEncodingName);
  DoMessage(QString(), smsInfo);
  // The log shows what runs, without the folder and without the option
  // file (which holds no more than the password anyway).
  DoMessage(ShownCommandLine(FClientPath, QStringList() << FCmdLine << FCmdLineEx) + shownSuffix,
            smsInfo);
  struct TCleanUp {
    TMyClientProgramService *Service;
    ~TCleanUp() {
      // On every way out: the child has ended and the password file is gone.
      if (Service->FWrapper->Started()) {
        Service->FWrapper->Terminate();
        Service->FWrapper->Wait();
      }
      Service->DeleteTempConfigFile();
    }
  } cleanUp{this};
  if (!namesFit) {
    DoMessage(QStringLiteral("The name \"%1\" cannot be written in the character set %2; "
                             "choose a character set that holds it.")
                  .arg(badName, FClientCharset),
              smsError);
    StepFailed();
    return false;
  }
  BeforeClientStart();
  WriteTempConfigFile();
  if (!FWrapper->Start(inFile, outFile, overwrite)) {
    DoMessage(FWrapper->GetError(), smsError);
    StepFailed();
    return false;
  }
  int interval = 100;
  bool stopped = false;
  while (FWrapper->IsActive()) {
    const int before = int(FWrapperMessages.size());
    Q_UNUSED(before);
    if (!ReadWrapperMessages()) {
      EndClientMessages();
      FWrapper->Wait();
      return !FStepFailed;
    }
    if (CanStop() && !stopped) {
      if (!FWrapper->Terminate()) {
        DoMessage(FWrapper->GetError(), smsError);
        break;
      }
      stopped = true;
      FInterrupted = true;
      DoMessage(
          GetLocStr(QStringLiteral("sTerminatedByUser"), QStringLiteral("Terminated by user")),
          smsInfo);
    }
    if (!FWrapperMessages.isEmpty()) {
      interval = 100;
      continue;
    }
    if (FWrapper->IsActive()) {
      if (interval < maxInterval)
        interval += 100;
      QThread::msleep(interval);
    }
  }
  const bool read = ReadWrapperMessages();
  EndClientMessages();
  if (!read) {
    FWrapper->Wait();
    return !FStepFailed;
  }
  FWrapper->Wait();
  const QString program = QFileInfo(FClientPath).fileName();
  if (FInterrupted) {
    StepFailed();
  } else if (FWrapper->Crashed()) {
    DoMessage(QStringLiteral("%1 ended abnormally.").arg(program), smsError);
    StepFailed();
  } else if (FWrapper->ExitCode() != 0) {
    DoMessage(QStringLiteral("%1 ended with exit code %2.").arg(program).arg(FWrapper->ExitCode()),
              smsError);
    StepFailed();
  }
  return !FStepFailed;
}

// --- TMyDumpDatabaseService --------------------------------------------------

TMyDumpDatabaseService::TMyDumpDatabaseService() {
  FWrapper = std::make_unique<TSubprocessWrapper>(false, true, true);
}

QString TMyDumpDatabaseService::WarningPrefix() const {
  return QFileInfo(ClientPath()).fileName() + QStringLiteral(": Warning:");
}

void TMyDumpDatabaseService::AddDatabaseName(const QString &name, const QString &ddl) {
  FDatabases.append({name, ddl, {}, {}});
}

void TMyDumpDatabaseService::AddTableName(const QString &database, const QString &table) {
  for (int i = 0; i < FDatabases.size(); ++i)
    if (FDatabases[i].Name == database) {
      FDatabases[i].Tables << table;
      FTableNames.append({i, table});
      return;
    }
}

void TMyDumpDatabaseService::AddViewName(const QString &database, const QString &view) {
  for (TDumpDatabaseInfo &info : FDatabases)
    if (info.Name == database) {
      info.Views << view;
      return;
    }
}

void TMyDumpDatabaseService::ClearObjectNames() {
  FDatabases.clear();
  FTableNames.clear();
  FSequenceDefaultTables.clear();
  FSequences.clear();
  FVersionedTables.clear();
}

void TMyDumpDatabaseService::AddVersionedTable(const QString &database, const QString &table) {
  FVersionedTables.append({database, table});
}

void TMyDumpDatabaseService::NoteVersionedTables(
    TStep &step, const QList<QPair<QString, QString>> &tables) const {
  if (!FDumpData || tables.isEmpty())
    return;
  QStringList shown;
  for (const auto &[database, table] : tables)
    shown << QuoteMySqlIdentifier(database) + QLatin1Char('.') + QuoteMySqlIdentifier(table);
  const QString note = QStringLiteral("%1: system-versioned, dumped with its rows as they are "
                                      "now; their history is not in the dump.")
                           .arg(shown.join(QStringLiteral(", ")));
  step.Note = step.Note.isEmpty() ? note : step.Note + QLatin1Char('\n') + note;
}

void TMyDumpDatabaseService::AddSequence(const QString &database, const QString &sequence) {
  FSequences.append({database, sequence});
}

QString TMyDumpDatabaseService::SequenceStateStatement(const QString &database,
                                                       const QString &sequence,
                                                       const QString &nextValue,
                                                       const QString &cycles) {
  static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
  const QString name =
      QuoteMySqlIdentifier(database) + QLatin1Char('.') + QuoteMySqlIdentifier(sequence);
  if (!number.match(nextValue).hasMatch() || !number.match(cycles).hasMatch())
    throw Exception(QStringLiteral("The state of the sequence %1 cannot be read: the server gave "
                                   "\"%2\" and \"%3\".")
                        .arg(name, nextValue, cycles));
  return QStringLiteral("DO SETVAL(%1, %2, 0, %3);").arg(name, nextValue, cycles);
}

// The client writes a sequence's state only with its CREATE SEQUENCE, and
// without the cycles it has run: a dump of the rows alone (restored on the
// structure of an earlier dump) would leave the sequence handing out the
// values of the rows again, and a cycled one would start its count anew.
// A sequence whose state the dump holds gets its whole state after the
// step's output, as it is once its rows are written: SETVAL moves a
// sequence only forward, so one restored further on stays where it is.
void TMyDumpDatabaseService::AddSequences(TStep &step,
                                          const QList<QPair<QString, QString>> &sequences) const {
  // An XML document holds a sequence's state as the sequence's one row,
  // among the rows (a dump of the structure alone writes none), and the
  // client's CREATE SEQUENCE in it is mended (MendXmlDocument).
  if (!(FDumpData || (FDumpSchema && FAddCreateTable)))
    return;
  step.Sequences = sequences;
}

namespace {
// The columns of a sequence's row, in their order.
const QStringList kSequenceColumns{QStringLiteral("next_not_cached_value"),
                                   QStringLiteral("minimum_value"),
                                   QStringLiteral("maximum_value"),
                                   QStringLiteral("start_value"),
                                   QStringLiteral("increment"),
                                   QStringLiteral("cache_size"),
                                   QStringLiteral("cycle_option"),
                                   QStringLiteral("cycle_count")};
} // namespace

QList<QStringList> TMyDumpDatabaseService::SequenceRows(const TStep &step) const {
  TMyHost host;
  host.SetName(Connect().Host);
  host.SetPort(Connect().Port);
  host.SetLogin(Connect().User);
  host.SetPassword(Connect().Password);
  host.SetLoginPrompt(false);
  if (!host.Connect())
    throw Exception(QStringLiteral("The state of the sequences cannot be read: the server %1 "
                                   "cannot be reached.")
                        .arg(Connect().Host));
  static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
  QList<QStringList> states;
  try {
    for (const auto &[database, sequence] : step.Sequences) {
      const QString name =
          QuoteMySqlIdentifier(database) + QLatin1Char('.') + QuoteMySqlIdentifier(sequence);
      const TMyRows rows = host.ReadRows(
          QStringLiteral("SELECT %1 FROM %2").arg(kSequenceColumns.join(QLatin1Char(',')), name));
      if (rows.Count() == 0 || rows.Rows.at(0).size() < kSequenceColumns.size())
        throw Exception(QStringLiteral("The state of the sequence %1 cannot be read.").arg(name));
      const QStringList row = rows.Rows.at(0).mid(0, kSequenceColumns.size());
      for (const QString &value : row)
        if (!number.match(value).hasMatch())
          throw Exception(QStringLiteral("The state of the sequence %1 cannot be read: the "
                                         "server gave \"%2\".")
                              .arg(name, value));
      states << row;
    }
  } catch (...) {
    host.Disconnect();
    throw;
  }
  host.Disconnect();
  return states;
}

void TMyDumpDatabaseService::AppendSequenceStates(const TStep &step) const {
  const QList<QStringList> states = SequenceRows(step);
  QString text = QStringLiteral("\r\n--\r\n-- The state of the sequences\r\n--\r\n\r\n");
  for (int i = 0; i < states.size(); ++i)
    text += SequenceStateStatement(step.Sequences[i].first, step.Sequences[i].second,
                                   states[i].first(), states[i].last()) +
            QStringLiteral("\r\n");
  QFile file(step.OutFile);
  QStringEncoder encoder(FEncodingName.toUtf8().constData());
  const QByteArray bytes = encoder(text);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || !WriteWholeBytes(file, bytes) ||
      !FlushWholeFile(file))
    throw Exception(QStringLiteral("The file \"%1\" cannot be written: %2")
                        .arg(step.OutFile, file.errorString()));
}

namespace {
bool IsXmlNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         (static_cast<unsigned char>(c) & 0x80);
}
bool IsXmlNameChar(char c) {
  return IsXmlNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An attribute's value as its bytes: the entities the client writes for
// the characters that markup would take.
QByteArray XmlUnescaped(QByteArrayView value) {
  QByteArray out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == '&') {
      const qsizetype end = value.indexOf(';', i);
      if (end > i) {
        const QByteArrayView entity = value.sliced(i + 1, end - i - 1);
        char c = 0;
        if (entity == "lt")
          c = '<';
        else if (entity == "gt")
          c = '>';
        else if (entity == "amp")
          c = '&';
        else if (entity == "quot")
          c = '"';
        else if (entity == "apos")
          c = '\'';
        if (c) {
          out += c;
          i = end;
          continue;
        }
      }
    }
    out += value[i];
  }
  return out;
}

// What the client's XML document needs mended, and where its database
// elements end (the name as its bytes, and the offset of its end tag).
// Sections of character data (the routines' bodies), comments and
// processing instructions are passed over. The client writes a sequence's
// CREATE SEQUENCE into the document as it is, so that a "<" or "&" of the
// sequence's name or comment stands bare in the text: such a "<" begins no
// tag here, and both are among the bare characters to escape.
struct TXmlDocumentScan {
  QList<QPair<QByteArray, qint64>> DatabaseEnds;
  QList<qint64> Bare;
};

bool IsXmlEntity(QByteArrayView doc, qsizetype at) {
  qsizetype j = at + 1;
  if (j < doc.size() && doc[j] == '#') {
    ++j;
    const bool hex = j < doc.size() && doc[j] == 'x';
    if (hex)
      ++j;
    const qsizetype digits = j;
    while (j < doc.size() && (std::isdigit(static_cast<unsigned char>(doc[j])) ||
                              (hex && std::isxdigit(static_cast<unsigned char>(doc[j])))))
      ++j;
    return j > digits && j < doc.size() && doc[j] == ';';
  }
  for (const char *name : {"lt;", "gt;", "amp;", "quot;", "apos;"})
    if (doc.sliced(j).startsWith(name))
      return true;
  return false;
}

TXmlDocumentScan ScanXmlDocument(QByteArrayView doc) {
  TXmlDocumentScan scan;
  QList<QPair<QByteArray, qint64>> &ends = scan.DatabaseEnds;
  QList<QByteArrayView> open;
  QByteArray current;
  qsizetype i = 0;
  const auto skipTo = [&doc](qsizetype from, const char *end) {
    const qsizetype at = doc.indexOf(QByteArrayView(end), from);
    return at < 0 ? doc.size() : at + qsizetype(qstrlen(end));
  };
  for (;; ++i) {
    while (i < doc.size() && doc[i] != '<' && doc[i] != '&')
      ++i;
    if (i >= doc.size())
      break;
    if (doc[i] == '&') {
      if (!IsXmlEntity(doc, i))
        scan.Bare << i;
      continue;
    }
    const QByteArrayView rest = doc.sliced(i);
    if (rest.startsWith("<![CDATA[")) {
      i = skipTo(i + 9, "]]>") - 1;
      continue;
    }
    if (rest.startsWith("<!--")) {
      i = skipTo(i + 4, "-->") - 1;
      continue;
    }
    if (rest.startsWith("<?")) {
      i = skipTo(i + 2, "?>") - 1;
      continue;
    }
    qsizetype j = i + 1;
    const bool closing = j < doc.size() && doc[j] == '/';
    if (closing)
      ++j;
    const qsizetype nameFrom = j;
    if (j >= doc.size() || !IsXmlNameStart(doc[j])) {
      scan.Bare << i;
      continue;
    }
    while (j < doc.size() && IsXmlNameChar(doc[j]))
      ++j;
    const QByteArrayView name = doc.sliced(nameFrom, j - nameFrom);
    QByteArray nameValue;
    bool tag = false, empty = false;
    while (j < doc.size()) {
      const qsizetype before = j;
      while (j < doc.size() && IsXmlSpace(doc[j]))
        ++j;
      if (j >= doc.size())
        break;
      if (doc[j] == '>') {
        tag = true;
        ++j;
        break;
      }
      if (!closing && doc[j] == '/' && j + 1 < doc.size() && doc[j + 1] == '>') {
        tag = empty = true;
        j += 2;
        break;
      }
      if (closing || j == before)
        break;
      const qsizetype attrFrom = j;
      while (j < doc.size() && IsXmlNameChar(doc[j]))
        ++j;
      const QByteArrayView attr = doc.sliced(attrFrom, j - attrFrom);
      if (attr.isEmpty() || j >= doc.size() || doc[j] != '=' || j + 1 >= doc.size() ||
          (doc[j + 1] != '"' && doc[j + 1] != '\''))
        break;
      const char quote = doc[j + 1];
      const qsizetype valueFrom = j + 2;
      const qsizetype valueEnd = doc.indexOf(quote, valueFrom);
      if (valueEnd < 0)
        break;
      if (attr == "name")
        nameValue = XmlUnescaped(doc.sliced(valueFrom, valueEnd - valueFrom));
      j = valueEnd + 1;
    }
    if (!tag) {
      scan.Bare << i;
      continue;
    }
    if (closing) {
      // an end tag closes what it names, and what is open inside it
      for (qsizetype k = open.size() - 1; k >= 0; --k)
        if (open[k] == name) {
          if (k == 1 && name == "database")
            ends.append({current, i});
          open.resize(k);
          break;
        }
    } else if (!empty) {
      if (open.size() == 1 && name == "database")
        current = nameValue;
      open.append(name);
    }
    i = j - 1;
  }
  return scan;
}
} // namespace

// The client's document of a step that dumps sequences, mended: with the
// rows, each sequence goes into it as the rows of tables do, its one row in
// the element of its database, which read back into the sequence (LOAD
// XML) gives it the state it has once the step's rows are written; and a
// bare "<" or "&" of the client's CREATE SEQUENCE text is escaped, so that
// the document is one that XML readers read (and their text is the
// statement as it was). The rest of the document stays as it is.
void TMyDumpDatabaseService::MendXmlDocument(const TStep &step, const QString &path) const {
  QStringEncoder encoder(FEncodingName.toUtf8().constData());
  QHash<QByteArray, QByteArray> rows; // database, the rows of its sequences
  if (FDumpData) {
    const QList<QStringList> states = SequenceRows(step);
    for (int i = 0; i < states.size(); ++i) {
      QString text = QStringLiteral("\t<table_data name=\"%1\">\n\t<row>\n")
                         .arg(step.Sequences[i].second.toHtmlEscaped());
      for (int c = 0; c < kSequenceColumns.size(); ++c)
        text += QStringLiteral("\t\t<field name=\"%1\">%2</field>\n")
                    .arg(kSequenceColumns[c], states[i][c]);
      text += QStringLiteral("\t</row>\n\t</table_data>\n");
      rows[encoder(step.Sequences[i].first)] += encoder(text);
    }
  }
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, in.errorString()));
  const qint64 size = in.size();
  const uchar *mapped = size > 0 ? in.map(0, size) : nullptr;
  if (size > 0 && !mapped)
    throw Exception(
        QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, in.errorString()));
  const QByteArrayView doc(reinterpret_cast<const char *>(mapped), size);
  const TXmlDocumentScan scan = ScanXmlDocument(doc);
  // (offset, bytes replaced there, the bytes written in their place)
  struct TEdit {
    qint64 At;
    qint64 Replaced;
    QByteArray Text;
  };
  QList<TEdit> edits;
  for (const auto &[database, at] : scan.DatabaseEnds)
    if (const auto found = rows.constFind(database); found != rows.cend()) {
      edits.append({at, 0, found.value()});
      rows.remove(database);
    }
  if (!rows.isEmpty())
    throw Exception(QStringLiteral("The state of the sequences cannot be written: the file "
                                   "\"%1\" holds no element of their database.")
                        .arg(path));
  for (const qint64 at : scan.Bare)
    edits.append({at, 1, doc[at] == '<' ? QByteArray("&lt;") : QByteArray("&amp;")});
  if (edits.isEmpty())
    return;
  std::stable_sort(edits.begin(), edits.end(),
                   [](const TEdit &a, const TEdit &b) { return a.At < b.At; });
  QSaveFile out(path);
  const auto cannotWrite = [&path, &out]() {
    return Exception(
        QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, out.errorString()));
  };
  if (!out.open(QIODevice::WriteOnly))
    throw cannotWrite();
  qint64 from = 0;
  edits.append({size, 0, QByteArray()});
  for (const TEdit &edit : edits) {
    for (qint64 piece = from; piece < edit.At; piece += 1 << 20)
      if (!WriteWholeBytes(out,
                           doc.sliced(piece, qMin<qint64>(1 << 20, edit.At - piece)).toByteArray()))
        throw cannotWrite();
    if (!WriteWholeBytes(out, edit.Text))
      throw cannotWrite();
    from = edit.At + edit.Replaced;
  }
  in.close();
  if (!CommitSaveFile(out))
    throw cannotWrite();
}

void TMyDumpDatabaseService::AddSequenceDefaultTable(const QString &database,
                                                     const QString &table) {
  FSequenceDefaultTables.append({database, table});
}

void TMyDumpDatabaseService::LeaveOutLocks(TStep &step,
                                           const QList<QPair<QString, QString>> &tables) const {
  if (!FDumpData || !FAddLocks || tables.isEmpty())
    return;
  QStringList shown;
  bool lineBreak = false;
  for (const auto &[database, table] : tables) {
    shown << QuoteMySqlIdentifier(database) + QLatin1Char('.') + QuoteMySqlIdentifier(table);
    for (const QString &name : {database, table})
      lineBreak = lineBreak || name.contains(u'\n') || name.contains(u'\r');
  }
  QString note;
  if (FXmlFormat || lineBreak) {
    // No lock line to find (the XML document has none, a name with a line
    // break spreads its lock over lines): the run writes no lock at all.
    const qsizetype names = step.Arguments.indexOf(QStringLiteral("--"));
    step.Arguments.insert(names < 0 ? step.Arguments.size() : names,
                          QStringLiteral("--skip-add-locks"));
    note = QStringLiteral("%1: a column's default takes its values from a sequence, and the "
                          "server refuses rows under a lock of the table alone, so the rows of "
                          "this run are written without LOCK TABLES.");
  } else {
    step.Unlocked = tables;
    note = QStringLiteral("%1: a column's default takes its values from a sequence, and the "
                          "server refuses rows under a lock of the table alone, so the rows of "
                          "this table are written without LOCK TABLES.");
  }
  note = note.arg(shown.join(QStringLiteral(", ")));
  step.Note = step.Note.isEmpty() ? note : step.Note + QLatin1Char('\n') + note;
}

// The client locks each table alone around its rows. The lines of the
// step's unlocked tables go from what the step wrote (from the offset on),
// each LOCK TABLES with the UNLOCK TABLES that follows it; the rest of the
// file moves up in place. A line is only the lock when it is one whole: a
// row's INSERT begins otherwise, and its values hold no line break.
void TMyDumpDatabaseService::DropTableLocks(const TStep &step, qint64 from) const {
  QStringEncoder encoder(FEncodingName.toUtf8().constData());
  QSet<QByteArray> locks;
  QHash<QByteArray, QByteArray> databaseOfUse;
  for (const auto &[database, table] : step.Unlocked) {
    const QByteArray use = encoder(QStringLiteral("USE %1;").arg(QuoteMySqlIdentifier(database)));
    databaseOfUse.insert(use, encoder(database));
    locks.insert(encoder(database) + '\n' +
                 encoder(QStringLiteral("LOCK TABLES %1 WRITE;").arg(QuoteMySqlIdentifier(table))));
  }
  QByteArray database;
  if (step.DatabaseIndex >= 0)
    database = encoder(FDatabases[step.DatabaseIndex].Name);
  QFile in(step.OutFile), out(step.OutFile);
  const auto cannotWrite = [&step](const QFileDevice &device) {
    return Exception(QStringLiteral("The file \"%1\" cannot be written: %2")
                         .arg(step.OutFile, device.errorString()));
  };
  if (!in.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("The file \"%1\" cannot be read: %2").arg(step.OutFile, in.errorString()));
  if (!out.open(QIODevice::ReadWrite))
    throw cannotWrite(out);
  if (!in.seek(from))
    throw Exception(
        QStringLiteral("The file \"%1\" cannot be read: %2").arg(step.OutFile, in.errorString()));
  // Pieces of a long line come in turn; only a line read whole can be a
  // lock or a USE. What comes before the first dropped line stays where it
  // is.
  constexpr qint64 kPiece = 1 << 16;
  bool lineStart = true, dropUnlock = false, moving = false;
  qint64 written = from;
  const auto drop = [&]() {
    if (!moving && !out.seek(written))
      throw cannotWrite(out);
    moving = true;
  };
  while (!in.atEnd()) {
    const QByteArray piece = in.readLine(kPiece);
    if (piece.isEmpty() && in.error() != QFileDevice::NoError)
      throw Exception(
          QStringLiteral("The file \"%1\" cannot be read: %2").arg(step.OutFile, in.errorString()));
    const bool whole = lineStart && piece.endsWith('\n');
    lineStart = piece.endsWith('\n');
    if (whole) {
      const QByteArray line = piece.trimmed();
      if (const auto use = databaseOfUse.constFind(line); use != databaseOfUse.cend())
        database = use.value();
      else if (line.startsWith("USE "))
        database.clear();
      if (locks.contains(database + '\n' + line)) {
        drop();
        dropUnlock = true;
        continue;
      }
      if (dropUnlock && line == "UNLOCK TABLES;") {
        drop();
        dropUnlock = false;
        continue;
      }
    }
    // the reading runs ahead of the writing, which never passes it
    if (moving && !WriteWholeBytes(out, piece))
      throw cannotWrite(out);
    written += piece.size();
  }
  if (moving && (!FlushWholeFile(out) || !out.resize(written)))
    throw cannotWrite(out);
}

QString TMyDumpDatabaseService::GetStartMessage() {
  return GetLocStr(QStringLiteral("sDumpStarted"), QStringLiteral("Starting dump"));
}

QString TMyDumpDatabaseService::GetEndMessage() {
  return QStringLiteral("\r\n") +
         GetLocStr(QStringLiteral("sDumpFinished"), QStringLiteral("Dump finished"));
}

QStringList TMyDumpDatabaseService::BuildCmdLine() const {
  QStringList args = ConnectionArguments();
  if (FServerType == TMyServerType::mystMySQL && FServerVerAsInt > 0 && FServerVerAsInt < 50000)
    args << QStringLiteral("--no-tablespaces");
  if (FDumpSchema) {
    if (FSingleFile && FDumpEvents)
      args << QStringLiteral("--events");
    if (!FDumpTriggers)
      args << QStringLiteral("--skip-triggers");
    if (FSingleFile && FDumpStored)
      args << QStringLiteral("--routines");
    if (!FAddCreateTable)
      args << QStringLiteral("--no-create-info");
    if (FAddDropDB)
      args << QStringLiteral("--add-drop-database");
    if (!FAddDropTable)
      args << QStringLiteral("--skip-add-drop-table");
    if (FCreateOptions)
      args << QStringLiteral("--create-options");
  } else {
    args << QStringLiteral("--skip-triggers") << QStringLiteral("--no-create-db")
         << QStringLiteral("--no-create-info") << QStringLiteral("--skip-add-drop-table");
  }
  if (FDumpData) {
    // The client's own packet limit (16 MiB by default) would break off at
    // a longer row that the server holds and sends; the protocol's largest
    // packet leaves the limit to the server.
    args << QStringLiteral("--max-allowed-packet=1073741824");
    if (!FAddLocks)
      args << QStringLiteral("--skip-add-locks");
    if (!FDisableKeys)
      args << QStringLiteral("--skip-disable-keys");
    if (FHexBlob)
      args << QStringLiteral("--hex-blob");
    if (!FExtendedInsert)
      args << QStringLiteral("--skip-extended-insert");
    if (FInsertIgnore)
      args << QStringLiteral("--insert-ignore");
  } else {
    args << QStringLiteral("--no-data");
  }
  if (FXmlFormat)
    args << QStringLiteral("--xml");
  if (!FCharset.isEmpty())
    args << QStringLiteral("--default-character-set=") + FCharset;
  args << QStringLiteral("--verbose");
  return args;
}

QStringList TMyDumpDatabaseService::BuildRoutinesCmdLine() const {
  QStringList args = ConnectionArguments();
  if (FServerType == TMyServerType::mystMySQL && FServerVerAsInt > 0 && FServerVerAsInt < 50000)
    args << QStringLiteral("--no-tablespaces");
  if (FDumpEvents)
    args << QStringLiteral("--events");
  if (FDumpStored)
    args << QStringLiteral("--routines");
  if (FXmlFormat)
    args << QStringLiteral("--xml");
  if (!FCharset.isEmpty())
    args << QStringLiteral("--default-character-set=") + FCharset;
  args << QStringLiteral("--verbose");
  return args;
}

QString TMyDumpDatabaseService::FileNamePart(const QString &name) const {
  // A server name must not reach outside the chosen folder.
  QString part = ReplaceInvalidFileNameChars(name);
  if (part == QLatin1String(".") || part == QLatin1String("..") || part.isEmpty())
    part = QString(qMax<qsizetype>(1, part.size()), QLatin1Char('_'));
  return part;
}

namespace {
// The tables the server keeps as its own logs (the query logs, the record
// of committed transactions): it refuses to lock them (error 1556), and
// their rows are its record, which no restore writes back. The client
// leaves their rows out of a whole database's dump; chosen by name, they
// get the same.
bool IsServerLogTable(const QString &database, const QString &table) {
  if (database != QLatin1String("mysql"))
    return false;
  for (const char *name : {"general_log", "slow_log", "transaction_registry"})
    if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}
const QStringList kLogTableArguments{QStringLiteral("--skip-lock-tables"),
                                     QStringLiteral("--no-data")};
QString LogTablesNote(const QString &database, const QStringList &tables) {
  QStringList names;
  for (const QString &table : tables)
    names << QuoteMySqlIdentifier(database) + QLatin1Char('.') + QuoteMySqlIdentifier(table);
  return QStringLiteral("%1: the server's own log, dumped without its rows (the server locks no "
                        "log table, and no restore writes its rows back).")
      .arg(names.join(QStringLiteral(", ")));
}
} // namespace

bool TMyDumpDatabaseService::NeedsDatabaseHeader() const {
  return !(FXmlFormat || (FSingleFile && (FDumpAllDatabases || FDumpAllTablesViews)));
}

QList<TMyDumpDatabaseService::TStep> TMyDumpDatabaseService::Steps() const {
  QList<TStep> steps;
  const QStringList base = BuildCmdLine();
  const bool header = NeedsDatabaseHeader();
  if (FSingleFile) {
    if (FDumpAllDatabases) {
      steps.append({FFilePath,
                    base + QStringList{QStringLiteral("--all-databases")},
                    -1,
                    false,
                    false,
                    {},
                    {},
                    {}});
      LeaveOutLocks(steps.last(), FSequenceDefaultTables);
      AddSequences(steps.last(), FSequences);
      NoteVersionedTables(steps.last(), FVersionedTables);
    } else if (FDumpAllTablesViews) {
      QStringList args = base;
      args << QStringLiteral("--databases") << QStringLiteral("--");
      QList<QPair<QString, QString>> locked, sequences, versioned;
      for (const TDumpDatabaseInfo &info : FDatabases) {
        args << info.Name;
        for (const auto &entry : FSequenceDefaultTables)
          if (entry.first == info.Name)
            locked << entry;
        for (const auto &entry : FSequences)
          if (entry.first == info.Name)
            sequences << entry;
        for (const auto &entry : FVersionedTables)
          if (entry.first == info.Name)
            versioned << entry;
      }
      steps.append({FFilePath, args, -1, false, false, {}, {}, {}});
      LeaveOutLocks(steps.last(), locked);
      AddSequences(steps.last(), sequences);
      NoteVersionedTables(steps.last(), versioned);
    } else {
      for (int i = 0; i < FDatabases.size(); ++i) {
        const TDumpDatabaseInfo &info = FDatabases[i];
        QStringList tables, logTables;
        for (const QString &table : info.Tables)
          (IsServerLogTable(info.Name, table) ? logTables : tables) << table;
        if (!tables.isEmpty() || !info.Views.isEmpty()) {
          QStringList args = base;
          // "--" ends the options: a name that begins with "-" stays a name.
          args << QStringLiteral("--") << info.Name << tables << info.Views;
          steps.append({FFilePath, args, i, header, !steps.isEmpty(), {}, {}, {}});
          QList<QPair<QString, QString>> locked, sequences, versioned;
          for (const QString &table : tables) {
            if (FSequenceDefaultTables.contains({info.Name, table}))
              locked.append({info.Name, table});
            if (FSequences.contains({info.Name, table}))
              sequences.append({info.Name, table});
            if (FVersionedTables.contains({info.Name, table}))
              versioned.append({info.Name, table});
          }
          LeaveOutLocks(steps.last(), locked);
          AddSequences(steps.last(), sequences);
          NoteVersionedTables(steps.last(), versioned);
        }
        if (!logTables.isEmpty()) {
          // after the database's other objects, under its header
          const bool first = steps.isEmpty() || steps.last().DatabaseIndex != i;
          steps.append(
              {FFilePath,
               base + kLogTableArguments + QStringList{QStringLiteral("--"), info.Name} + logTables,
               i,
               header && first,
               !steps.isEmpty(),
               LogTablesNote(info.Name, logTables),
               {},
               {}});
        }
      }
    }
    return steps;
  }
  const QString folder = QDir(FFolderPath).absolutePath() + QLatin1Char('/');
  // Each file of the folder is written by one step: a name another step
  // writes already (a table named "routines", names that differ only in a
  // character no file name may hold) gets a number, so that no table's
  // dump is overwritten. The routines files keep their own names, which the
  // restore looks for.
  QSet<QString> taken;
  const auto freePath = [&taken, this](const QString &stem) {
    QString path = stem + DefaultFileExt();
    for (int n = 2; taken.contains(path); ++n)
      path = stem + QStringLiteral("_%1").arg(n) + DefaultFileExt();
    taken.insert(path);
    return path;
  };
  QList<TStep> routineSteps;
  const QStringList routines = BuildRoutinesCmdLine();
  for (int i = 0; i < FDatabases.size(); ++i) {
    const TDumpDatabaseInfo &info = FDatabases[i];
    if (info.Views.isEmpty() && !FDumpEvents && !FDumpStored)
      continue;
    QStringList args = routines;
    args << QStringLiteral("--skip-triggers");
    if (info.Views.isEmpty())
      args << QStringLiteral("--no-create-info") << QStringLiteral("--no-data");
    args << QStringLiteral("--") << info.Name << info.Views;
    routineSteps.append({freePath(folder + FileNamePart(info.Name) + QStringLiteral("_routines")),
                         args,
                         i,
                         header,
                         false,
                         {},
                         {},
                         {}});
  }
  for (const auto &[index, table] : FTableNames) {
    const TDumpDatabaseInfo &info = FDatabases[index];
    QStringList args = base;
    const bool log = IsServerLogTable(info.Name, table);
    if (log)
      args << kLogTableArguments;
    args << QStringLiteral("--") << info.Name << table;
    steps.append(
        {freePath(folder + FileNamePart(info.Name) + QLatin1Char('_') + FileNamePart(table)),
         args,
         index,
         header,
         false,
         log ? LogTablesNote(info.Name, {table}) : QString(),
         {},
         {}});
    if (FSequenceDefaultTables.contains({info.Name, table}))
      LeaveOutLocks(steps.last(), {{info.Name, table}});
    if (FSequences.contains({info.Name, table}))
      AddSequences(steps.last(), {{info.Name, table}});
    if (FVersionedTables.contains({info.Name, table}))
      NoteVersionedTables(steps.last(), {{info.Name, table}});
  }
  return steps + routineSteps;
}

QString TMyDumpDatabaseService::DatabaseHeader(const TDumpDatabaseInfo &info, bool appended) const {
  const QString name = QuoteMySqlIdentifier(info.Name);
  QString text = appended ? QStringLiteral("\r\n") : QString();
  // The comment line ends at a line break: one in the name would start a
  // line the client runs. The name inside the version comment below is safe
  // as it stands, its quotes keep a "*/" in it from ending the comment.
  QString shown = name;
  shown.replace(u'\r', u' ').replace(u'\n', u' ');
  text += QStringLiteral("--\r\n-- Current Database: %1\r\n--\r\n\r\n").arg(shown);
  if (FAddDropDB)
    text += QStringLiteral("/*!40000 DROP DATABASE IF EXISTS %1 */;\r\n").arg(name);
  text += info.DDL;
  text += QStringLiteral("\r\n\r\nUSE %1;\r\n\r\n").arg(name);
  return text;
}

void TMyDumpDatabaseService::BeforeClientStart() {
  if (!FCurrentStep || !FCurrentStep->Header || FCurrentStep->DatabaseIndex < 0)
    return;
  const QString path = FCurrentStep->OutFile;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(FCurrentStep->Append ? QIODevice::WriteOnly | QIODevice::Append
                                      : QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(
        QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
  QStringEncoder encoder(EncodingForCharset(FCharset).toUtf8().constData());
  const QByteArray bytes =
      encoder(DatabaseHeader(FDatabases[FCurrentStep->DatabaseIndex], FCurrentStep->Append));
  // A disk that takes only part of the header, or the buffered rest of it
  // only when the file closes, must not leave the client appending to a cut
  // header: the run ends here.
  if (!WriteWholeBytes(file, bytes) || !FlushWholeFile(file))
    throw Exception(
        QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
}

void TMyDumpDatabaseService::DoExecute() {
  if (!FSingleFile && !FFolderPath.isEmpty() && !QDir().mkpath(FFolderPath))
    throw Exception(QStringLiteral("The folder \"%1\" cannot be made.").arg(FFolderPath));
  FClientCharset = FCharset;
  FEncodingName = EncodingForCharset(FCharset);
  const QList<TStep> steps = Steps();
  // The files of the steps that failed; in one file every step's output
  // goes to the same file, which then is no whole dump either.
  QStringList failed;
  try {
    for (const TStep &step : steps) {
      if (Interrupted())
        break;
      FCurrentStep = &step;
      if (!step.Note.isEmpty()) {
        DoMessage(QString(), smsInfo);
        for (const QString &line : step.Note.split(QLatin1Char('\n')))
          DoMessage(line, smsInfo);
      }
      FCmdLine = step.Arguments;
      FCmdLineEx.clear();
      PrepareCmdLinePwd();
      // Each run of the client writes an XML document of its own: a later
      // database's goes to a file beside the dump and joins the dump's
      // document from there, instead of replacing what is written.
      std::unique_ptr<QTemporaryFile> part;
      if (FXmlFormat && step.Append) {
        part = std::make_unique<QTemporaryFile>(step.OutFile + QStringLiteral(".part-XXXXXX"));
        if (!part->open())
          throw Exception(QStringLiteral("The file \"%1\" cannot be written: %2")
                              .arg(part->fileTemplate(), part->errorString()));
        part->close();
      }
      // What the step writes begins at the end of what steps before it
      // wrote to the same file.
      const qint64 from =
          step.Append && QFileInfo::exists(step.OutFile) ? QFileInfo(step.OutFile).size() : 0;
      // A step that adds to the file of the step before it appends, also
      // without a header of its own.
      const bool ran = RunClientStep(QString(), part ? part->fileName() : step.OutFile,
                                     !step.Header && !step.Append, FDumpData ? 1000 : 100);
      if (ran && !step.Unlocked.isEmpty())
        DropTableLocks(step, from);
      if (ran && !step.Sequences.isEmpty()) {
        if (FXmlFormat)
          MendXmlDocument(step, part ? part->fileName() : step.OutFile);
        else
          AppendSequenceStates(step);
      }
      if (part)
        AppendXmlPart(step.OutFile, part->fileName(), ran);
      if (!ran && !failed.contains(step.OutFile))
        failed << step.OutFile;
    }
  } catch (...) {
    if (FCurrentStep && !failed.contains(FCurrentStep->OutFile))
      failed << FCurrentStep->OutFile;
    FCurrentStep = nullptr;
    KeepPartialFiles(failed);
    throw;
  }
  FCurrentStep = nullptr;
  KeepPartialFiles(failed);
}

// The client's XML document of one database, appended to the dump's
// document: the dump's closing root tag goes, and the part's prolog and
// opening root tag, so that one document holds every database, as the
// client writes it for whole databases. A part that is not whole (its
// client failed, and the dump is kept only as partial) is appended as it
// is.
void TMyDumpDatabaseService::AppendXmlPart(const QString &file, const QString &part, bool whole) {
  const auto cannotWrite = [&file](const QFileDevice &device) {
    return Exception(
        QStringLiteral("The file \"%1\" cannot be written: %2").arg(file, device.errorString()));
  };
  QFile in(part);
  if (!in.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("The file \"%1\" cannot be read: %2").arg(part, in.errorString()));
  QFile out(file);
  if (!out.open(QIODevice::ReadWrite))
    throw cannotWrite(out);
  static const QByteArray close = "</mysqldump>";
  if (whole) {
    // the part's document begins with its prolog and its root tag's line
    const QByteArray head = in.peek(4096);
    const qsizetype root = head.indexOf("\n<mysqldump");
    const qsizetype body = root < 0 ? -1 : head.indexOf('\n', root + 1);
    const qint64 size = out.size();
    const qint64 from = qMax<qint64>(0, size - 64);
    out.seek(from);
    const QByteArray tail = out.read(size - from);
    const qsizetype end = tail.lastIndexOf(close);
    if (body >= 0 && end >= 0 && tail.mid(end + close.size()).trimmed().isEmpty()) {
      in.seek(body + 1);
      if (!out.resize(from + end))
        throw cannotWrite(out);
    }
  }
  out.seek(out.size());
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
      throw Exception(
          QStringLiteral("The file \"%1\" cannot be read: %2").arg(part, in.errorString()));
    if (!WriteWholeBytes(out, chunk))
      throw cannotWrite(out);
  }
  if (!FlushWholeFile(out))
    throw cannotWrite(out);
}

// A file that a failed or stopped run wrote is no dump that a restore may
// take: the script runs whole up to where it breaks off. It is kept, for a
// look at what was written, under its name with ".partial" added, which
// neither the restore's file choice nor its folder scan (".sql") offers.
void TMyDumpDatabaseService::KeepPartialFiles(const QStringList &files) {
  for (const QString &file : files) {
    if (!QFileInfo::exists(file))
      continue;
    const QString partial = file + QStringLiteral(".partial");
    QFile::remove(partial);
    if (QFile::rename(file, partial))
      DoMessage(QStringLiteral("The dump is incomplete: what was written is kept as \"%1\".")
                    .arg(QDir::toNativeSeparators(partial)),
                smsError);
    else
      DoMessage(QStringLiteral("The dump is incomplete, and the file \"%1\" cannot be renamed "
                               "to \"%2\": do not restore it.")
                    .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(partial)),
                smsError);
  }
}

// --- TMyRestoreDatabaseDumpService -------------------------------------------

QString TMyRestoreDatabaseDumpService::GetStartMessage() {
  return GetLocStr(QStringLiteral("sRestoreDumpStarted"), QStringLiteral("Starting restore"));
}

QString TMyRestoreDatabaseDumpService::GetEndMessage() {
  return QStringLiteral("\r\n") +
         GetLocStr(QStringLiteral("sRestoreDumpFinished"), QStringLiteral("Restore finished"));
}

QStringList TMyRestoreDatabaseDumpService::BuildCmdLine() const {
  QStringList args = ConnectionArguments();
  if (!FCharset.isEmpty())
    args << QStringLiteral("--default-character-set=") + FCharset;
  args << QStringLiteral("--comments");
  if (FSingleFile && !FSingleFileDatabase.isEmpty())
    args << QStringLiteral("--database=") + FSingleFileDatabase;
  return args;
}

namespace {
// Why the client cannot read the file as a script, as its first bytes show;
// empty when they show nothing against it. The client reads a packed file,
// and one in UTF-16 or UTF-32, as statements and stops at the first with a
// misleading word on its binary mode; an XML document it refuses as a
// syntax error at its first line.
QString UnreadableScript(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  const QByteArray start = file.read(64);
  const QString shown = QDir::toNativeSeparators(path);
  static const struct {
    const char *Magic;
    int Size;
    const char *Name;
  } kPacked[] = {{"\x1f\x8b", 2, "gzip"},
                 {"\xfd"
                  "7zXZ\x00",
                  6, "xz"},
                 {"\x28\xb5\x2f\xfd", 4, "zstd"},
                 {"PK\x03\x04", 4, "zip"},
                 {"7z\xbc\xaf\x27\x1c", 6, "7z"}};
  QString packed;
  for (const auto &format : kPacked)
    if (start.startsWith(QByteArray(format.Magic, format.Size)))
      packed = QString::fromLatin1(format.Name);
  // "BZh" and the block size, a digit from 1 to 9
  if (start.startsWith("BZh") && start.size() > 3 && start[3] >= '1' && start[3] <= '9')
    packed = QStringLiteral("bzip2");
  if (!packed.isEmpty())
    return QStringLiteral("The file \"%1\" is packed (%2): unpack it, then restore the "
                          "unpacked file.")
        .arg(shown, packed);
  // the byte-order marks, the longer ones first
  static const struct {
    const char *Mark;
    int Size;
    const char *Name;
  } kWide[] = {{"\xff\xfe\x00\x00", 4, "UTF-32"},
               {"\x00\x00\xfe\xff", 4, "UTF-32"},
               {"\xff\xfe", 2, "UTF-16"},
               {"\xfe\xff", 2, "UTF-16"}};
  for (const auto &wide : kWide)
    if (start.startsWith(QByteArray(wide.Mark, wide.Size)))
      return QStringLiteral("The file \"%1\" is written in %2, which the client cannot read: "
                            "save it as UTF-8, then restore it.")
          .arg(shown, QString::fromLatin1(wide.Name));
  // an XML dump: the client's document begins with its prolog
  QByteArray text = start;
  if (text.startsWith("\xef\xbb\xbf"))
    text.remove(0, 3);
  if (text.trimmed().startsWith("<?xml") || text.trimmed().startsWith("<mysqldump"))
    return QStringLiteral("The file \"%1\" is an XML dump, which the client does not run: "
                          "Load Data (\"XML File\") reads a table's rows from the table's file "
                          "of an XML dump to a folder.")
        .arg(shown);
  return QString();
}
} // namespace

void TMyRestoreDatabaseDumpService::DoExecute() {
  if (!FWrapper) {
    FWrapper = std::make_unique<TSubprocessWrapper>(true, true, true);
    // Nobody reads what the script prints: it goes nowhere, so a chatty
    // script never waits on a full pipe.
    FWrapper->SetDiscardOutput(true);
  }
  FClientCharset = FCharset;
  FEncodingName = EncodingForCharset(FCharset);
  FCmdLine = BuildCmdLine();
  FCmdLineEx.clear();
  for (const QString &file : FFiles) {
    if (Interrupted())
      break;
    if (const QString unreadable = UnreadableScript(file); !unreadable.isEmpty()) {
      DoMessage(QString(), smsInfo);
      DoMessage(unreadable, smsError);
      SetSuccess(false);
      continue;
    }
    PrepareCmdLinePwd();
    const qint64 size = QFileInfo(file).exists() ? QFileInfo(file).size() : -1;
    RunClientStep(file, QString(), false, size > 1048576 ? 1000 : 100,
                  QStringLiteral(" < \"%1\"").arg(file));
  }
}
