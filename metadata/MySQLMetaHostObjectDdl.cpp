// The statements of the host-level objects: federated servers (CREATE,
// ALTER and DROP SERVER) and the NDB tablespaces and log-file groups with
// their data and undo files. Names go through the quoting core, every value
// is an escaped string literal.

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"

#include "platform/rtl/SysUtils.h"

namespace {

TMySqlEscapeMode ModeOf(const TMyHostItem *item) {
  const TMyHost *host = item ? item->GetHost() : nullptr;
  return host ? host->ServerInfo().EscapeMode() : emBackslashEscapes;
}

QString Ident(const QString &name) {
  return QuoteMySqlIdentifierIfNeeded(name, false);
}

QString Literal(const QString &text, TMySqlEscapeMode mode) {
  return EscapeMySqlString(text, true, mode);
}

QString EngineText(const QString &engine) {
  return QStringLiteral(" ENGINE = ") +
         Ident(engine.isEmpty() ? QStringLiteral("ndbcluster") : engine);
}

QString InitialSizeText(qint64 size) {
  return size >= 0 ? QStringLiteral(" INITIAL_SIZE = %1").arg(size) : QString();
}

bool HasAction(const TMetaObject &object, TModifyAction action) {
  return object.ModifyList().ActionExists(action);
}

// --- tablespaces

QString AddDataFileText(const QString &tablespace, const TMyBaseClusterFile &file,
                        const QString &engine, TMySqlEscapeMode mode) {
  return QStringLiteral("ALTER TABLESPACE %1 ADD DATAFILE %2")
             .arg(Ident(tablespace), Literal(file.Name(), mode)) +
         InitialSizeText(file.InitialSize()) + EngineText(engine) + QLatin1Char(';');
}

QStringList TablespaceCreateStatements(const TMyTablespace &t, const QString &name) {
  const TMySqlEscapeMode mode = ModeOf(&t);
  const TMyBaseClusterFiles *files = t.DataFiles();
  QString create = QStringLiteral("CREATE TABLESPACE ") + Ident(name);
  const TMyBaseClusterFile *first = files->Count() > 0 ? files->GetItems(0) : nullptr;
  if (first)
    create += QStringLiteral(" ADD DATAFILE ") + Literal(first->Name(), mode);
  if (!t.LogFileGroupName().isEmpty())
    create += QStringLiteral(" USE LOGFILE GROUP ") + Ident(t.LogFileGroupName());
  if (t.ExtentSize() > 0)
    create += QStringLiteral(" EXTENT_SIZE = %1").arg(t.ExtentSize());
  if (first)
    create += InitialSizeText(first->InitialSize());
  create += EngineText(t.Engine()) + QLatin1Char(';');
  QStringList statements{create};
  // CREATE TABLESPACE takes one data file; the others are added to it.
  for (int i = 1; i < files->Count(); ++i)
    statements << AddDataFileText(name, *files->GetItems(i), t.Engine(), mode);
  return statements;
}

// --- log-file groups

QString AddUndoFileText(const QString &group, const TMyBaseClusterFile &file, const QString &engine,
                        TMySqlEscapeMode mode) {
  return QStringLiteral("ALTER LOGFILE GROUP %1 ADD UNDOFILE %2")
             .arg(Ident(group), Literal(file.Name(), mode)) +
         InitialSizeText(file.InitialSize()) + EngineText(engine) + QLatin1Char(';');
}

QStringList LogFileGroupCreateStatements(const TMyLogFileGroup &g, const QString &name) {
  const TMySqlEscapeMode mode = ModeOf(&g);
  const TMyBaseClusterFiles *files = g.UndoFiles();
  QString create = QStringLiteral("CREATE LOGFILE GROUP ") + Ident(name);
  // The server needs the first undo file in the statement.
  const TMyBaseClusterFile *first = files->Count() > 0 ? files->GetItems(0) : nullptr;
  if (first)
    create += QStringLiteral(" ADD UNDOFILE ") + Literal(first->Name(), mode) +
              InitialSizeText(first->InitialSize());
  if (g.UndoBufferSize() > 0)
    create += QStringLiteral(" UNDO_BUFFER_SIZE = %1").arg(g.UndoBufferSize());
  create += EngineText(g.Engine()) + QLatin1Char(';');
  QStringList statements{create};
  for (int i = 1; i < files->Count(); ++i)
    statements << AddUndoFileText(name, *files->GetItems(i), g.Engine(), mode);
  return statements;
}

// --- federated servers

QStringList ServerOptions(const TMyFederatedServer::TValues &v, TMySqlEscapeMode mode) {
  QStringList options{QStringLiteral("HOST ") + Literal(v.HostName, mode)};
  if (v.Port > 0)
    options << QStringLiteral("PORT %1").arg(v.Port);
  if (!v.UserName.isEmpty())
    options << QStringLiteral("USER ") + Literal(v.UserName, mode);
  if (!v.Password.isEmpty())
    options << QStringLiteral("PASSWORD ") + Literal(v.Password, mode);
  if (!v.Database.isEmpty())
    options << QStringLiteral("DATABASE ") + Literal(v.Database, mode);
  if (!v.Socket.isEmpty())
    options << QStringLiteral("SOCKET ") + Literal(v.Socket, mode);
  return options;
}

// The options that differ; a cleared text is sent as '' so that the server
// forgets it too.
QStringList ChangedServerOptions(const TMyFederatedServer::TValues &was,
                                 const TMyFederatedServer::TValues &now, TMySqlEscapeMode mode) {
  QStringList options;
  if (now.HostName != was.HostName)
    options << QStringLiteral("HOST ") + Literal(now.HostName, mode);
  if (now.Port != was.Port)
    options << QStringLiteral("PORT %1").arg(now.Port);
  if (now.UserName != was.UserName)
    options << QStringLiteral("USER ") + Literal(now.UserName, mode);
  if (now.Password != was.Password)
    options << QStringLiteral("PASSWORD ") + Literal(now.Password, mode);
  if (now.Database != was.Database)
    options << QStringLiteral("DATABASE ") + Literal(now.Database, mode);
  if (now.Socket != was.Socket)
    options << QStringLiteral("SOCKET ") + Literal(now.Socket, mode);
  return options;
}

TMyFederatedServer::TValues CurrentValues(const TMyFederatedServer &s) {
  TMyFederatedServer::TValues v;
  v.HostName = s.HostName();
  v.Port = s.Port();
  v.UserName = s.UserName();
  v.Password = s.Password();
  v.Database = s.Database();
  v.Socket = s.Socket();
  v.Wrapper = s.Wrapper();
  return v;
}

QString ServerCreateText(const TMyFederatedServer::TValues &v, const QString &name,
                         TMySqlEscapeMode mode) {
  return QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER %2 OPTIONS (%3);")
      .arg(Ident(name), Ident(v.Wrapper.isEmpty() ? QStringLiteral("mysql") : v.Wrapper),
           ServerOptions(v, mode).join(QStringLiteral(", ")));
}

void RefuseRename(const TMetaObject &object, const QString &kind) {
  if (HasAction(object, macRename) && object.GetOldName() != object.Name())
    throw EMetaError(QStringLiteral("The server cannot rename the %1 %2.")
                         .arg(kind, QuoteMySqlIdentifier(object.GetOldName())));
}

} // namespace

// ---------------------------------------------------------------------------
// Data and undo files

void TMyBaseClusterFile::BuildScript(QStringList &statements) {
  TMyHostItem *owner = OwnerItem();
  // The files of a new tablespace or log-file group are part of its CREATE.
  if (!owner || owner->IsNew())
    return;
  if (IsNew()) {
    const TMySqlEscapeMode mode = ModeOf(owner);
    if (auto *t = qobject_cast<TMyTablespace *>(owner))
      statements << AddDataFileText(t->Name(), *this, t->Engine(), mode);
    else if (auto *g = qobject_cast<TMyLogFileGroup *>(owner))
      statements << AddUndoFileText(g->Name(), *this, g->Engine(), mode);
    return;
  }
  if (HasAction(*this, macModify) || HasAction(*this, macRename))
    throw EMetaError(
        QStringLiteral("The server cannot change the file %1 of %2; add a new file instead.")
            .arg(EscapeMySqlString(GetOldName(), true), QuoteMySqlIdentifier(owner->Name())));
}

QString TMyBaseClusterFile::BuildDropSQL(const QString &objectName) {
  TMyHostItem *owner = OwnerItem();
  if (auto *t = qobject_cast<TMyTablespace *>(owner))
    return QStringLiteral("ALTER TABLESPACE %1 DROP DATAFILE %2")
               .arg(Ident(t->Name()), Literal(objectName, ModeOf(owner))) +
           EngineText(t->Engine()) + QLatin1Char(';');
  if (auto *g = qobject_cast<TMyLogFileGroup *>(owner))
    throw EMetaError(QStringLiteral("The server cannot drop an undo file of the log file group %1.")
                         .arg(QuoteMySqlIdentifier(g->Name())));
  return QString();
}

// ---------------------------------------------------------------------------
// Tablespaces

QString TMyTablespace::DoGetDefinition() const {
  return TablespaceCreateStatements(*this, NameForDef()).join(QStringLiteral("\r\n"));
}

void TMyTablespace::BuildScript(QStringList &statements) {
  if (IsNew()) {
    statements << TablespaceCreateStatements(*this, Name());
    return;
  }
  RefuseRename(*this, QStringLiteral("tablespace"));
  if (HasAction(*this, macModify))
    throw EMetaError(QStringLiteral("The server cannot change the extent size or the log file "
                                    "group of the tablespace %1.")
                         .arg(QuoteMySqlIdentifier(Name())));
  TMyHostItem::BuildScript(statements); // dropped data files
}

QString TMyTablespace::BuildDropSQL(const QString &objectName) {
  return QStringLiteral("DROP TABLESPACE %1").arg(Ident(objectName)) + EngineText(Engine()) +
         QLatin1Char(';');
}

// ---------------------------------------------------------------------------
// Log-file groups

QString TMyLogFileGroup::DoGetDefinition() const {
  return LogFileGroupCreateStatements(*this, NameForDef()).join(QStringLiteral("\r\n"));
}

void TMyLogFileGroup::BuildScript(QStringList &statements) {
  if (IsNew()) {
    statements << LogFileGroupCreateStatements(*this, Name());
    return;
  }
  RefuseRename(*this, QStringLiteral("log file group"));
  if (HasAction(*this, macModify))
    throw EMetaError(
        QStringLiteral("The server cannot change the undo buffer size of the log file group %1.")
            .arg(QuoteMySqlIdentifier(Name())));
  TMyHostItem::BuildScript(statements);
}

QString TMyLogFileGroup::BuildDropSQL(const QString &objectName) {
  return QStringLiteral("DROP LOGFILE GROUP %1").arg(Ident(objectName)) + EngineText(Engine()) +
         QLatin1Char(';');
}

// ---------------------------------------------------------------------------
// Federated servers

QString TMyFederatedServer::DoGetDefinition() const {
  return ServerCreateText(CurrentValues(*this), NameForDef(), ModeOf(this));
}

QString TMyFederatedServer::ReportDefinition() const {
  TValues v = CurrentValues(*this);
  if (!v.Password.isEmpty())
    v.Password = QStringLiteral("********");
  return ServerCreateText(v, NameForDef(), ModeOf(this));
}

QString TMyFederatedServer::ShownDefinition() const {
  TValues v = CurrentValues(*this);
  if (v.Password.isEmpty())
    return ServerCreateText(v, NameForDef(), ModeOf(this));
  v.Password.clear();
  return QStringLiteral("-- The password is left out; add PASSWORD '...' to set it.\n") +
         ServerCreateText(v, NameForDef(), ModeOf(this));
}

void TMyFederatedServer::BuildScript(QStringList &statements) {
  if (IsNew()) {
    statements << ServerCreateText(CurrentValues(*this), Name(), ModeOf(this));
    return;
  }
  RefuseRename(*this, QStringLiteral("federated server"));
  const TValues now = CurrentValues(*this);
  const TValues &was = OriginalValues();
  if (now.Wrapper != was.Wrapper)
    throw EMetaError(
        QStringLiteral("The server cannot change the wrapper of the federated server %1.")
            .arg(QuoteMySqlIdentifier(Name())));
  const QStringList options = ChangedServerOptions(was, now, ModeOf(this));
  if (!options.isEmpty())
    statements << QStringLiteral("ALTER SERVER %1 OPTIONS (%2);")
                      .arg(Ident(Name()), options.join(QStringLiteral(", ")));
}

QString TMyFederatedServer::BuildDropSQL(const QString &objectName) {
  return QStringLiteral("DROP SERVER %1;").arg(Ident(objectName));
}
