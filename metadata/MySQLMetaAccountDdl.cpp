// Account and grant changes: the statements that create, rename and drop an
// account and set its password, the GRANT and REVOKE texts of its grants, and
// running them on the host. Names go through the quoting core and every
// value is written as an escaped string literal, so that no name or password
// can change a statement.

#include "metadata/MySQLMetaAccounts.h"
#include "metadata/MySQLMetaDatabase.h"

#include "metadata/MySqlMetaSession.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Tells PrivilegeText which of the three lists of each column grant to read: the privileges held,
// those still to be granted or those still to be revoked. The member functions take it as an int,
// because an enum local to this unit cannot be named in their declarations.
enum TColumnSet { csCurrent, csAdded, csRemoved };

const QString &BlankLine() {
  static const QString text = QStringLiteral("\r\n\r\n");
  return text;
}

// Keeps a list free of duplicates and puts ALL PRIVILEGES at its head; other privileges stay in
// the order in which they were added.
void AddOnce(QList<TMyPrivilege> &list, TMyPrivilege privilege) {
  if (list.contains(privilege))
    return;
  if (privilege == myprAllPrivileges)
    list.prepend(privilege);
  else
    list.append(privilege);
}

// Tests both directions, so order and repeated entries make no difference and neither list may
// hold something the other lacks.
bool SameSet(const QList<TMyPrivilege> &a, const QList<TMyPrivilege> &b) {
  for (TMyPrivilege p : a)
    if (!b.contains(p))
      return false;
  for (TMyPrivilege p : b)
    if (!a.contains(p))
      return false;
  return true;
}

// A database or object name of a grant target; "*" stays as it is.
QString TargetPart(const QString &name) {
  return name == QLatin1String("*") ? name : QuoteMySqlIdentifierIfNeeded(name, false);
}

// Removes spaces only, not line breaks. The REQUIRE and GRANT OPTION pieces end in a blank so that
// more text can follow them; this takes the last one off before the semicolon.
QString TrimTrailingBlanks(QString text) {
  while (!text.isEmpty() && text.back() == QLatin1Char(' '))
    text.chop(1);
  return text;
}

// Privilege keywords the model does not know come from the server's own
// SHOW GRANTS text; only plain keywords are written back.
bool IsPlainKeyword(const QString &keyword) {
  if (keyword.isEmpty())
    return false;
  // Letters and digits are those of Unicode, not just ASCII. A comma, quote, backtick or bracket
  // rejects the whole keyword, which PrivilegeText then leaves out.
  for (QChar c : keyword)
    if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(' ')))
      return false;
  return true;
}

// Steps through the enumerators by value without a bound check, so each loop has to stop at a
// named last privilege. A privilege placed after that last one is not visited.
TMyPrivilege Next(TMyPrivilege p) {
  return TMyPrivilege(int(p) + 1);
}

// The privileges that count for the "ALL PRIVILEGES" collapse: what the
// server names, less those that ALL PRIVILEGES does not hold.
QList<TMyPrivilege> CollapsiblePrivileges(const QList<TMyPrivilege> &known) {
  QList<TMyPrivilege> result;
  // GRANT OPTION is left out because GRANT writes it as a separate clause; USAGE and PROXY would
  // keep an otherwise complete set from ever matching.
  for (TMyPrivilege p : known)
    if (p != myprAllPrivileges && p != myprUsage && p != myprProxy && p != myprGrant &&
        p != myprUnknown)
      result << p;
  return result;
}

// Names what a statement from Steps does, so that Apply knows which fields to bring up to date
// once that statement has run.
enum TStepKind { skRename, skCreate, skPassword, skDrop };

} // namespace

// ---------------------------------------------------------------------------
// Which privileges fit which target

namespace {

// The privileges a database, a table and a view all take.
bool IsDataObjectPrivilege(TMyPrivilege privilege) {
  switch (privilege) {
  case myprSelect:
  case myprInsert:
  case myprUpdate:
  case myprDelete:
  case myprCreate:
  case myprDrop:
  case myprReferences:
  case myprIndex:
  case myprAlter:
    return true;
  default:
    return false;
  }
}

} // namespace

// Decides by the kind of target first and by the server's features second. Global is not handled
// here and gives false; ApplicablePrivileges answers for global grants before it gets this far.
bool IsPrivilegeApplicable(TMyPrivilege privilege, TMyDBObject kind,
                           const IMySqlSupportedFeatures &features) {
  switch (kind) {
  case mydboDatabase:
    if (IsDataObjectPrivilege(privilege))
      return true;
    switch (privilege) {
    // Temporary tables and locking depend on the same server feature, as the routine privileges
    // further down share theirs.
    case myprTmpTable:
    case myprLock:
      return features.IsLockPrivilegeSupported();
    case myprCreateView:
    case myprShowView:
      return features.IsViewSupported();
    case myprExecute:
    case myprCreateRoutine:
    case myprAlterRoutine:
      return features.IsRoutinePrivilegeSupported();
    case myprEvent:
      return features.IsEventSupported();
    case myprTrigger:
      return features.IsTriggerPrivilegeSupported();
    default:
      return false;
    }
  case mydboTable:
  case mydboView:
    if (IsDataObjectPrivilege(privilege))
      return true;
    switch (privilege) {
    case myprCreateView:
    case myprShowView:
      return features.IsViewSupported();
    case myprTrigger:
      // Both kinds share this branch, but a trigger privilege is accepted for a table only.
      return kind == mydboTable && features.IsTriggerPrivilegeSupported();
    default:
      return false;
    }
  case mydboProcedure:
  case mydboFunction:
    return (privilege == myprExecute || privilege == myprAlterRoutine) &&
           features.IsRoutinePrivilegeSupported();
  // A column takes these four and depends on no server feature.
  case mydboField:
    return privilege == myprSelect || privilege == myprInsert || privilege == myprUpdate ||
           privilege == myprReferences;
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------
// A grant: recorded changes

namespace {

// Throws instead of returning null, so callers can use the result without a check of their own.
TMyHost *HostOf(const TMyGrants *grants) {
  if (!grants || !grants->User() || !grants->User()->MyHost())
    throw EMetaError(QStringLiteral("The grant belongs to no account."));
  return grants->User()->MyHost();
}

QString GranteeOf(const TMyGrants *grants) {
  // Called only for its check: it throws before User() is dereferenced on a grant without an
  // account.
  HostOf(grants);
  return grants->User()->FullUserName();
}

} // namespace

TMyGlobalGrant *TMyGrant::AsGlobalGrant() {
  return dynamic_cast<TMyGlobalGrant *>(this);
}

// Lists what ALL PRIVILEGES stands for on this target. GRANT OPTION is in none of the results, so
// RevokePrivilege has to add it back itself when it replaces ALL PRIVILEGES with this list.
QList<TMyPrivilege> TMyGrant::ApplicablePrivileges() const {
  TMyHost *host = HostOf(FOwner);
  QList<TMyPrivilege> result;
  if (FKind == mydboGlobal) {
    // Every privilege the server names; without that list the static ones.
    result = CollapsiblePrivileges(host->Users()->KnownPrivileges());
    if (result.isEmpty())
      for (TMyPrivilege p = myprSelect; p <= myprCreateTableSpace; p = Next(p))
        if (p != myprGrant)
          result << p;
    return result;
  }
  const IMySqlSupportedFeatures &features = *host->SupportedFeatures();
  for (TMyPrivilege p = myprSelect; p <= myprXARecoverAdmin; p = Next(p))
    if (IsPrivilegeApplicable(p, FKind, features))
      result << p;
  return result;
}

// Updates two things: FPrivileges, the state the user sees, and FAdded or FRemoved, the difference
// still to be sent. Granting what is already held changes neither. USAGE is ignored because it
// means no privilege; GrantText writes it when a list comes out empty.
void TMyGrant::GrantPrivilege(TMyPrivilege privilege) {
  if (privilege == myprUnknown || privilege == myprUsage)
    return;
  // With ALL PRIVILEGES held, any single privilege is already included and nothing is recorded.
  // GRANT OPTION is the exception and is always looked at on its own.
  const bool coveredByAll = privilege != myprGrant && HasAllPrivileges();
  if (!FPrivileges.contains(privilege) && !coveredByAll) {
    if (FRemoved.contains(privilege))
      FRemoved.removeAll(privilege); // the revoke is not sent: it is still held
    else
      AddOnce(FAdded, privilege);
  }
  if (coveredByAll)
    return;
  // ALL PRIVILEGES replaces the single names in FPrivileges. Their pending revokes are dropped
  // too, since the script sends REVOKE before GRANT and the new grant would give them back anyway.
  // A pending revoke of GRANT OPTION must survive, as ALL PRIVILEGES does not restore it.
  if (privilege == myprAllPrivileges) {
    // GRANT OPTION is not part of ALL PRIVILEGES and stays as it is.
    const bool grantOption = FPrivileges.contains(myprGrant);
    FPrivileges.clear();
    if (grantOption)
      FPrivileges << myprGrant;
    const bool revokeGrantOption = FRemoved.contains(myprGrant);
    FRemoved.clear();
    if (revokeGrantOption)
      FRemoved << myprGrant;
  }
  AddOnce(FPrivileges, privilege);
}

// Undoes a grant that was not sent yet, or records a revoke for one the server has. Example: with
// ALL PRIVILEGES held on a table, revoking SELECT puts SELECT in FRemoved and turns FPrivileges
// into every other privilege that fits a table; the script then sends just REVOKE SELECT.
void TMyGrant::RevokePrivilege(TMyPrivilege privilege) {
  if (privilege == myprUnknown || privilege == myprUsage)
    return;
  const bool hadAll = HasAllPrivileges();
  if (privilege == myprAllPrivileges && !hadAll) {
    // Each privilege held is revoked by its name, so that privileges the
    // model does not know stay granted.
    const QList<TMyPrivilege> held = FPrivileges;
    // Runs over a copy, because each nested call removes an entry from FPrivileges. GRANT OPTION
    // is skipped, as it is not part of ALL PRIVILEGES.
    for (TMyPrivilege p : held)
      if (p != myprGrant)
        RevokePrivilege(p);
    return;
  }
  const bool held = FPrivileges.contains(privilege) || (privilege != myprGrant && hadAll);
  if (held) {
    // If ALL PRIVILEGES is itself still waiting to be granted, no revoke is recorded here; the
    // code below replaces that pending grant with the remaining names.
    if (FAdded.contains(privilege))
      FAdded.removeAll(privilege); // never sent: forgetting the grant is enough
    else if (!(hadAll && FAdded.contains(myprAllPrivileges)))
      AddOnce(FRemoved, privilege);
  }
  // Read before FPrivileges is cleared or replaced below, as both would lose it.
  const bool grantOption = FPrivileges.contains(myprGrant);
  if (privilege == myprAllPrivileges) {
    FPrivileges.clear();
    if (grantOption)
      FPrivileges << myprGrant;
    return;
  }
  // ALL PRIVILEGES less one cannot be kept as a single entry, so it is spelled out as the list for
  // this target and the revoked privilege is then taken from that list at the end.
  if (hadAll && privilege != myprGrant) {
    FPrivileges = ApplicablePrivileges();
    if (grantOption)
      FPrivileges << myprGrant;
    if (FAdded.removeAll(myprAllPrivileges) > 0) {
      // ALL PRIVILEGES was still to be granted: grant the others by name.
      for (TMyPrivilege p : FPrivileges)
        if (p != privilege && p != myprGrant)
          AddOnce(FAdded, p);
    }
  }
  FPrivileges.removeAll(privilege);
}

// Column privileges keep their own held, added and removed lists for each column, with the same
// cancelling rule as GrantPrivilege. Column names match without regard to case, so Email and email
// share one entry.
void TMyGrant::GrantColumnPrivilege(TMyPrivilege privilege, const QString &column) {
  if (privilege == myprUnknown)
    return;
  TMyColumnGrant *target = nullptr;
  for (TMyColumnGrant &c : FColumnGrants)
    if (c.ColumnName.compare(column, Qt::CaseInsensitive) == 0)
      target = &c;
  if (!target) {
    FColumnGrants.append({column, {}, {}, {}});
    // Points into the list, so it must be taken after the append and is good only while nothing
    // more is appended.
    target = &FColumnGrants.last();
  }
  if (target->Privileges.contains(privilege))
    return;
  // A revoke that was not sent yet is simply forgotten, as the server still holds the privilege.
  if (target->Removed.contains(privilege))
    target->Removed.removeAll(privilege);
  else
    AddOnce(target->Added, privilege);
  target->Privileges << privilege;
}

// The entry stays in the list even when its last privilege goes, because its Removed list is what
// the REVOKE text is built from. A column or privilege not held is passed over silently.
void TMyGrant::RevokeColumnPrivilege(TMyPrivilege privilege, const QString &column) {
  for (TMyColumnGrant &c : FColumnGrants) {
    if (c.ColumnName.compare(column, Qt::CaseInsensitive) != 0 || !c.Privileges.contains(privilege))
      continue;
    if (c.Added.contains(privilege))
      c.Added.removeAll(privilege);
    else
      AddOnce(c.Removed, privilege);
    c.Privileges.removeAll(privilege);
  }
}

bool TMyGrant::Modified() const {
  if (!FAdded.isEmpty() || !FRemoved.isEmpty() || FOptionsChanged)
    return true;
  for (const TMyColumnGrant &c : FColumnGrants)
    if (!c.Added.isEmpty() || !c.Removed.isEmpty())
      return true;
  return false;
}

// True marks only the options as changed, which makes a global grant send its requirement and
// limits again. False forgets every pending change but keeps the privileges as they are, so the
// current state counts as what the server has.
void TMyGrant::SetModified(bool value) {
  if (value) {
    FOptionsChanged = true;
    return;
  }
  FAdded.clear();
  FRemoved.clear();
  FOptionsChanged = false;
  for (TMyColumnGrant &c : FColumnGrants) {
    c.Added.clear();
    c.Removed.clear();
  }
}

// ---------------------------------------------------------------------------
// A grant: statement texts

QString TMyGrant::ObjectText() const {
  const IMySqlSupportedFeatures &features = *HostOf(FOwner)->SupportedFeatures();
  QString prefix;
  // A procedure and a function may share a name, so the keyword tells them apart, as in PROCEDURE
  // shop.recount. It is left out for servers whose GRANT does not take it.
  if (features.IsGrantCommandObjTypeSupported()) {
    if (FKind == mydboProcedure)
      prefix = QStringLiteral("PROCEDURE ");
    else if (FKind == mydboFunction)
      prefix = QStringLiteral("FUNCTION ");
  }
  return prefix + TargetPart(FDBName) + QLatin1Char('.') + TargetPart(FObjectName);
}

// Builds the comma list between GRANT or REVOKE and ON. The order follows the enum and not the
// order of the clicks, so equal sets give equal text. Column privileges are written next to their
// keyword, for example UPDATE (city, street). The result may be empty; callers check for that or
// know it cannot be.
QString TMyGrant::PrivilegeText(const QList<TMyPrivilege> &privileges, int columnSet,
                                bool forRevoke, bool withOthers) const {
  QList<TMyPrivilege> set = privileges;
  // GRANT writes GRANT OPTION as WITH GRANT OPTION; REVOKE names it.
  if (!forRevoke)
    set.removeAll(myprGrant);
  bool all = set.contains(myprAllPrivileges);
  // A REVOKE never collapses into ALL PRIVILEGES: that would also take
  // away privileges the model does not know.
  if (!all && !forRevoke && !set.isEmpty()) {
    // A set that holds everything the server names is shortened to ALL PRIVILEGES. Without a list
    // from the server there is nothing to compare with, and the names are written out.
    const QList<TMyPrivilege> known =
        CollapsiblePrivileges(HostOf(FOwner)->Users()->KnownPrivileges());
    all = !known.isEmpty() && SameSet(set, known);
  }
  QStringList parts;
  if (all)
    parts << GetPrivilegeAsString(myprAllPrivileges);
  for (TMyPrivilege p = myprSelect; p <= myprXARecoverAdmin; p = Next(p)) {
    if (p == myprUsage || p == myprProxy)
      continue;
    const QString keyword = GetPrivilegeAsString(p);
    // Once ALL PRIVILEGES is written, single names are left out, except GRANT OPTION in a REVOKE,
    // which ALL PRIVILEGES does not cover.
    if (set.contains(p) && (!all || (forRevoke && p == myprGrant)))
      parts << keyword;
    QStringList columns;
    for (const TMyColumnGrant &c : FColumnGrants) {
      const QList<TMyPrivilege> &list = columnSet == csAdded     ? c.Added
                                        : columnSet == csRemoved ? c.Removed
                                                                 : c.Privileges;
      if (list.contains(p))
        columns << QuoteMySqlIdentifierIfNeeded(c.ColumnName, false);
    }
    if (!columns.isEmpty())
      parts << keyword + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                   QLatin1Char(')');
  }
  // These keywords are kept as text because the enum has no value for them; only the full
  // definition asks for them, as they are never part of a change.
  if (withOthers && !all)
    for (const QString &other : FOtherPrivileges)
      if (IsPlainKeyword(other))
        parts << other;
  return parts.join(QStringLiteral(", "));
}

// An empty list becomes USAGE, which lets a GRANT carry options alone. Example: if only GRANT
// OPTION was added on shop.orders, PrivilegeText drops it, the list is empty and the result is
// GRANT USAGE ON shop.orders TO the account, followed by WITH GRANT OPTION.
QString TMyGrant::GrantText(const QList<TMyPrivilege> &privileges, int columnSet, bool withOthers,
                            bool limitsToSend) const {
  QString list = PrivilegeText(privileges, columnSet, false, withOthers);
  if (list.isEmpty())
    list = GetPrivilegeAsString(myprUsage);
  // All three texts go into one arg call, which fills the places in a single pass. Chained calls
  // would take a %2 or %3 inside a quoted name for a place to fill.
  const QString text =
      QStringLiteral("GRANT %1 ON %2 TO %3").arg(list, ObjectText(), GranteeOf(FOwner)) +
      OptionsText(privileges.contains(myprGrant), limitsToSend);
  return TrimTrailingBlanks(text) + QLatin1Char(';');
}

// A grant below the global level has no requirement or limits, so the second parameter is ignored;
// TMyGlobalGrant overrides this.
QString TMyGrant::OptionsText(bool withGrantOption, bool) const {
  return withGrantOption ? QStringLiteral("\r\nWITH GRANT OPTION") : QString();
}

QString TMyGrant::AlterUserText(bool) const {
  return QString();
}

QString TMyGrant::GetDefinition() const {
  // Limits are written into the definition only if at least one is not zero; the same idea leaves
  // out the ALTER USER text when everything is at its default.
  const bool limits = FMaxQueries || FMaxUpdates || FMaxConnections || FMaxUserConnections;
  QString text = GrantText(FPrivileges, csCurrent, true, limits);
  const QString alter = AlterUserText(true);
  if (!alter.isEmpty())
    text += BlankLine() + alter;
  return text;
}

// Sends REVOKE first, then GRANT, then ALTER USER. The order matters: after ALL PRIVILEGES is
// revoked and SELECT granted, the reverse order would take the new SELECT away again. The result
// is empty if there is nothing to send.
QString TMyGrant::GetChangeScript() const {
  bool columnsAdded = false, columnsRemoved = false;
  // Column changes are kept in the column entries and do not show in FAdded or FRemoved, so they
  // have to be looked for separately.
  for (const TMyColumnGrant &c : FColumnGrants) {
    columnsAdded = columnsAdded || !c.Added.isEmpty();
    columnsRemoved = columnsRemoved || !c.Removed.isEmpty();
  }
  QStringList parts;
  auto revoke = [&](const QString &list) {
    parts << QStringLiteral("REVOKE %1 ON %2 FROM %3;").arg(list, ObjectText(), GranteeOf(FOwner));
  };
  if (FRemoved.contains(myprAllPrivileges)) {
    // The servers take ALL PRIVILEGES in a REVOKE ... ON only alone. GRANT
    // OPTION and column privileges go first in a statement of their own:
    // revoking ALL PRIVILEGES on a table also takes its columns' privileges,
    // and a later revoke of them would find no such grant.
    QList<TMyPrivilege> others = FRemoved;
    others.removeAll(myprAllPrivileges);
    const QString list = PrivilegeText(others, csRemoved, true, false);
    if (!list.isEmpty())
      revoke(list);
    revoke(GetPrivilegeAsString(myprAllPrivileges));
  } else if (!FRemoved.isEmpty() || columnsRemoved) {
    revoke(PrivilegeText(FRemoved, csRemoved, true, false));
  }
  // The TLS requirement and the limits belong to the account as a whole, so only the global grant
  // sends them.
  const bool global = FKind == mydboGlobal;
  const bool options = global && FOptionsChanged;
  const bool tls = HostOf(FOwner)->SupportedFeatures()->IsGrantTLSResourceOptionSupported();
  if (!FAdded.isEmpty() || columnsAdded)
    parts << GrantText(FAdded, csAdded, false, options);
  else if (options && tls)
    // Only the requirement or the limits changed: a GRANT of no privilege
    // carries them.
    parts << GrantText({}, csAdded, false, true);
  // Passing false sends the values even when all are back at their defaults; otherwise a removed
  // requirement or limit would stay in force on the server.
  if (options && !tls) {
    const QString alter = AlterUserText(false);
    if (!alter.isEmpty())
      parts << alter;
  }
  return parts.join(BlankLine());
}

// ---------------------------------------------------------------------------
// The global grant

QString TMyGlobalGrant::GetRequireByAsString(TMyRequireBy value) {
  switch (value) {
  case mrbSSL:
    return QStringLiteral("SSL");
  case mrbX509:
    return QStringLiteral("X509");
  default:
    return QStringLiteral("NONE");
  }
}

// Any text other than SSL or X509 counts as none, including an empty one. That does not rule out
// cipher, issuer or subject conditions, which RequireText looks at in exactly this case.
TMyRequireBy TMyGlobalGrant::GetRequireBy() const {
  const QString text = FRequireBy.trimmed().toUpper();
  if (text == QLatin1String("SSL"))
    return mrbSSL;
  if (text == QLatin1String("X509"))
    return mrbX509;
  return mrbNone;
}

void TMyGlobalGrant::SetRequireBy(TMyRequireBy value) {
  // Compares the parsed values, so a text that already reads as none is not rewritten and does not
  // count as a change.
  if (value == GetRequireBy())
    return;
  FRequireBy = GetRequireByAsString(value);
  FOptionsChanged = true;
}

QString TMyGlobalGrant::GetRequireByParams(TMyRequireByParam index) const {
  switch (index) {
  case mrbpCipher:
    return FCipher;
  case mrbpIssuer:
    return FIssuer;
  case mrbpSubject:
    return FSubject;
  }
  return QString();
}

void TMyGlobalGrant::SetRequireByParams(TMyRequireByParam index, const QString &value) {
  // Any index other than cipher and issuer selects the subject.
  QString *target = index == mrbpCipher ? &FCipher : index == mrbpIssuer ? &FIssuer : &FSubject;
  if (*target == value)
    return;
  *target = value;
  FOptionsChanged = true;
}

namespace {
// Only ever sets the flag and never clears it, so storing an equal value does not hide an earlier
// change. The four limits share FOptionsChanged and are sent together.
void SetLimit(qint64 &field, qint64 value, bool &changed) {
  if (field == value)
    return;
  field = value;
  changed = true;
}
} // namespace

void TMyGlobalGrant::SetMaxQueries(qint64 value) {
  SetLimit(FMaxQueries, value, FOptionsChanged);
}
void TMyGlobalGrant::SetMaxUpdates(qint64 value) {
  SetLimit(FMaxUpdates, value, FOptionsChanged);
}
void TMyGlobalGrant::SetMaxConnections(qint64 value) {
  SetLimit(FMaxConnections, value, FOptionsChanged);
}
void TMyGlobalGrant::SetMaxUserConnections(qint64 value) {
  SetLimit(FMaxUserConnections, value, FOptionsChanged);
}

// SSL and X509 take precedence: the conditions are used only if neither is set. A cipher and an
// issuer give REQUIRE CIPHER '...' AND ISSUER '...'. With nothing set the result is REQUIRE NONE,
// which lifts an earlier requirement. It is empty only if the server does not report SSL.
QString TMyGlobalGrant::RequireText() const {
  TMyHost *host = HostOf(FOwner);
  if (!host->SSLServer())
    return QString();
  const TMySqlEscapeMode mode = host->ServerInfo().EscapeMode();
  const TMyRequireBy kind = GetRequireBy();
  if (kind == mrbNone) {
    QStringList conditions;
    if (!FCipher.isEmpty())
      conditions << QStringLiteral("CIPHER ") + EscapeMySqlString(FCipher, true, mode);
    if (!FIssuer.isEmpty())
      conditions << QStringLiteral("ISSUER ") + EscapeMySqlString(FIssuer, true, mode);
    if (!FSubject.isEmpty())
      conditions << QStringLiteral("SUBJECT ") + EscapeMySqlString(FSubject, true, mode);
    if (!conditions.isEmpty())
      return QStringLiteral("REQUIRE %1 ").arg(conditions.join(QStringLiteral(" AND ")));
  }
  return QStringLiteral("REQUIRE %1 ").arg(GetRequireByAsString(kind));
}

// Starts with a line break and has no WITH, as the callers put that in front. Zeros are written as
// well: zero means no limit, and sending it is how a limit is taken back.
QString TMyGlobalGrant::LimitsText() const {
  const IMySqlSupportedFeatures &features = *HostOf(FOwner)->SupportedFeatures();
  if (!features.IsMaxConnectionsUserSupported())
    return QString();
  QString text = QStringLiteral("\r\n  MAX_QUERIES_PER_HOUR %1").arg(FMaxQueries) +
                 QStringLiteral("\r\n  MAX_UPDATES_PER_HOUR %1").arg(FMaxUpdates) +
                 QStringLiteral("\r\n  MAX_CONNECTIONS_PER_HOUR %1").arg(FMaxConnections);
  if (features.IsMaxUserConnectionsUserSupported())
    text += QStringLiteral("\r\n  MAX_USER_CONNECTIONS %1").arg(FMaxUserConnections);
  return text;
}

// The requirement goes along whenever RequireText gives one, while the limits need limitsToSend.
// GRANT OPTION and the limits share a single WITH, because the statement has room for only one.
QString TMyGlobalGrant::OptionsText(bool withGrantOption, bool limitsToSend) const {
  const IMySqlSupportedFeatures &features = *HostOf(FOwner)->SupportedFeatures();
  // Servers whose GRANT no longer takes the requirement and the limits get
  // them by ALTER USER.
  if (!features.IsGrantTLSResourceOptionSupported())
    return TMyGrant::OptionsText(withGrantOption, false);
  QString text;
  const QString require = RequireText();
  if (!require.isEmpty())
    text += QStringLiteral(" \r\n") + require;
  const QString limits = limitsToSend ? LimitsText() : QString();
  if (withGrantOption || !limits.isEmpty())
    text += QStringLiteral("\r\nWITH ") +
            (withGrantOption ? QStringLiteral("GRANT OPTION ") : QString()) + limits;
  return text;
}

QString TMyGlobalGrant::AlterUserText(bool onlyWhenSet) const {
  TMyHost *host = HostOf(FOwner);
  const IMySqlSupportedFeatures &features = *host->SupportedFeatures();
  // ALTER USER takes them from MySQL 5.7.6 on; older servers without them
  // in GRANT have no place for them at all.
  if (features.IsGrantTLSResourceOptionSupported() ||
      features.ServerType() != TMyServerType::mystMySQL || features.ServerVersion() < 50706 ||
      FOwner->User()->IsRole())
    return QString();
  // The requirement, its three conditions and the four limits all count; one that is not at its
  // default is enough. GetDefinition passes onlyWhenSet so that an ordinary account gets no extra
  // statement.
  const bool isSet = GetRequireBy() != mrbNone || !FCipher.isEmpty() || !FIssuer.isEmpty() ||
                     !FSubject.isEmpty() || FMaxQueries || FMaxUpdates || FMaxConnections ||
                     FMaxUserConnections;
  if (onlyWhenSet && !isSet)
    return QString();
  // Trimmed here because either a semicolon or a line break follows. Both parts can be empty, and
  // ALTER USER with neither would change nothing, so no text is returned.
  const QString require = TrimTrailingBlanks(RequireText());
  const QString limits = LimitsText();
  if (require.isEmpty() && limits.isEmpty())
    return QString();
  QString text = QStringLiteral("ALTER USER ") + GranteeOf(FOwner);
  if (!require.isEmpty())
    text += QLatin1Char(' ') + require;
  if (!limits.isEmpty())
    text += QStringLiteral("\r\nWITH") + limits;
  return text + QLatin1Char(';');
}

// ---------------------------------------------------------------------------
// The grants of an account

TMyGlobalGrant *TMyGrants::FindGlobalGrant() const {
  // The global grant is the one stored without a database or object name; null means the account
  // has none.
  TMyGrant *grant = FindByName(QString(), QString(), mydboGlobal);
  return grant ? grant->AsGlobalGrant() : nullptr;
}

QString TMyGrants::GetScript() const {
  QStringList definitions;
  for (const auto &g : FItems) {
    // An entry whose privileges were all revoked stays in the list, and its definition would read
    // GRANT USAGE, so it is skipped. The global grant is always written, even without privileges,
    // as it carries the account's requirement and limits.
    bool empty = g->ObjectKind() != mydboGlobal && g->Privileges().isEmpty() &&
                 g->OtherPrivileges().isEmpty();
    for (const TMyColumnGrant &c : g->ColumnGrants())
      empty = empty && c.Privileges.isEmpty();
    if (!empty)
      definitions << g->GetDefinition();
  }
  // The accounts it may proxy, as SHOW GRANTS lists them.
  const TMySqlEscapeMode mode = FUser->MyHost()->ServerInfo().EscapeMode();
  for (const TMyGrantLine &line : FProxyGrants)
    definitions << QStringLiteral("GRANT PROXY ON %1 TO %2%3;")
                       .arg(QuoteMySqlUserAtHost(line.ProxyUser, line.ProxyHost, mode),
                            FUser->FullUserName(),
                            line.WithGrantOption ? QStringLiteral(" WITH GRANT OPTION")
                                                 : QString());
  // The roles the account holds, then the one it starts with (MariaDB):
  // GRANT role TO account and SET DEFAULT ROLE as the server lists them.
  auto roleText = [this](const TMyRoleName &role) {
    // A role with a host part is quoted like an account, one without it as a plain identifier.
    return role.HasHost ? QuoteMySqlUserAtHost(role.Name, role.Host,
                                               FUser->MyHost()->ServerInfo().EscapeMode())
                        : QuoteMySqlIdentifier(role.Name);
  };
  for (const TMyGrantLine &line : FRoleGrants) {
    QStringList roles;
    for (const TMyRoleName &role : line.RoleNames)
      roles << roleText(role);
    definitions << QStringLiteral("GRANT %1 TO %2%3;")
                       .arg(roles.join(QStringLiteral(", ")), FUser->FullUserName(),
                            line.WithAdminOption ? QStringLiteral(" WITH ADMIN OPTION")
                                                 : QString());
  }
  for (const QString &role : FDefaultRoles)
    definitions << QStringLiteral("SET DEFAULT ROLE %1 FOR %2;")
                       .arg(roleText({role, QString(), false}), FUser->FullUserName());
  return definitions.join(BlankLine());
}

bool TMyGrants::Modified() const {
  for (const auto &g : FItems)
    if (g->Modified())
      return true;
  return false;
}

void TMyGrants::SetModified(bool value) {
  for (const auto &g : FItems)
    g->SetModified(value);
}

QString TMyGrants::GetChangeScript() const {
  QStringList parts;
  for (const auto &g : FItems) {
    const QString script = g->GetChangeScript();
    if (!script.isEmpty())
      parts << script;
  }
  // One flush at the end serves all the grants; with nothing to change the script stays empty.
  if (!parts.isEmpty())
    parts << QStringLiteral("FLUSH PRIVILEGES;");
  return parts.join(BlankLine());
}

// Sends the changes one grant at a time. If the host throws, the grants already sent are marked
// unmodified and are not sent again, while the failing one and those after it keep their changes
// for another attempt.
void TMyGrants::Apply() {
  TMyHost *host = FUser->MyHost();
  bool sent = false;
  for (const auto &g : FItems) {
    const QString script = g->GetChangeScript();
    if (!script.isEmpty()) {
      host->ExecBatch(script);
      sent = true;
    }
    g->SetModified(false);
  }
  if (sent)
    host->ExecBatch(QStringLiteral("FLUSH PRIVILEGES;"));
}

// ---------------------------------------------------------------------------
// An account

void TMyUser::SetPassword(const QString &value) {
  // Setting a password always counts as a change, even an equal or empty one; the current one is
  // not compared.
  FPassword = value;
  FPasswordChanged = true;
}

// FOldName and FOldHost hold the name the server knows. A new account has none there yet, and a
// role does not count as renamed.
bool TMyUser::Renamed() const {
  return !FNew && !FIsRole && (FName != FOldName || FHostName != FOldHost);
}

bool TMyUser::Modified() const {
  return FNew || FDropped || Renamed() || FPasswordChanged || FGrants.Modified();
}

// Names the account as the server still knows it, for statements that must find it before or
// during a rename. A role is written without a host.
QString TMyUser::OldFullUserName() const {
  const TMySqlEscapeMode mode = FHost->ServerInfo().EscapeMode();
  if (FIsRole)
    return EscapeMySqlString(FOldName, true, mode);
  return QuoteMySqlUserAtHost(FOldName, FOldHost, mode);
}

QString TMyUser::GetDropSQL() const {
  const IMySqlSupportedFeatures &features = *FHost->SupportedFeatures();
  if (features.IsCreateDropRenameUserSupported())
    return QStringLiteral("DROP USER %1;").arg(OldFullUserName());
  const TMySqlEscapeMode mode = FHost->ServerInfo().EscapeMode();
  // Uses the old name and host, as the rows on the server still carry those after an unsent
  // rename.
  const QString where =
      QStringLiteral("WHERE User = %1 AND Host = %2")
          .arg(EscapeMySqlString(FOldName, true, mode), EscapeMySqlString(FOldHost, true, mode));
  QStringList statements;
  for (const char *table : {"mysql.columns_priv", "mysql.tables_priv", "mysql.db", "mysql.user"})
    statements << QStringLiteral("DELETE FROM %1 %2;").arg(QLatin1String(table), where);
  return statements.join(QStringLiteral("\r\n"));
}

// Works out the statements for the account itself, without its grants, and changes nothing. Both
// GetScript and Apply use it, so the text shown is the text run.
QList<TMyUser::TStep> TMyUser::Steps() const {
  QList<TStep> steps;
  if (FDropped) {
    // An account that was never created has nothing to drop on the server.
    if (!FNew)
      steps.append({GetDropSQL(), skDrop});
    return steps;
  }
  const IMySqlSupportedFeatures &features = *FHost->SupportedFeatures();
  const TMySqlEscapeMode mode = FHost->ServerInfo().EscapeMode();
  // Escaped without the surrounding quotes, because the statement templates below already contain
  // them.
  const QString password = EscapeMySqlString(FPassword, false, mode);
  if (FNew) {
    // Without CREATE USER, a GRANT of USAGE creates the account. The password is part of either
    // statement, so a new account needs no password step.
    const QString sql = features.IsCreateDropRenameUserSupported()
                            ? QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2';")
                            : QStringLiteral("GRANT USAGE ON *.* TO %1 IDENTIFIED BY '%2';");
    steps.append({sql.arg(FullUserName(), password), skCreate});
    return steps;
  }
  // The rename comes before the password because SET PASSWORD uses the new name. Changing
  // 'app'@'%' to 'web'@'%' with a new password gives RENAME USER first, then SET PASSWORD FOR
  // 'web'@'%'.
  if (Renamed()) {
    if (!features.IsCreateDropRenameUserSupported())
      throw EMetaError(
          QStringLiteral("The server cannot rename the account %1.").arg(OldFullUserName()));
    steps.append(
        {QStringLiteral("RENAME USER %1 TO %2;").arg(OldFullUserName(), FullUserName()), skRename});
  }
  if (FPasswordChanged) {
    const QString sql = features.IsPasswordFunctionSupported()
                            ? QStringLiteral("SET PASSWORD FOR %1 = PASSWORD('%2');")
                            : QStringLiteral("SET PASSWORD FOR %1 = '%2';");
    steps.append({sql.arg(FullUserName(), password), skPassword});
  }
  return steps;
}

QString TMyUser::GetScript() const {
  QStringList statements;
  for (const TStep &step : Steps())
    statements << step.Sql;
  return statements.join(BlankLine());
}

// The list of steps is complete before the first one runs, so a rename the server does not support
// throws with nothing sent, and updating the old name in the loop does not alter later steps.
void TMyUser::Apply() {
  for (const TStep &step : Steps()) {
    FHost->ExecBatch(step.Sql);
    // The fields are updated right after each statement. If the password step fails after a
    // rename, the rename is already recorded and the next Apply does not repeat it.
    switch (step.Kind) {
    case skRename:
      FOldName = FName;
      FOldHost = FHostName;
      break;
    case skCreate:
      FNew = false;
      FOldName = FName;
      FOldHost = FHostName;
      FPassword.clear();
      FPasswordChanged = false;
      break;
    case skPassword:
      FPassword.clear();
      FPasswordChanged = false;
      break;
    case skDrop:
      break;
    }
  }
  if (FDropped) {
    // The grants went with the account.
    FGrants.SetModified(false);
    return;
  }
  // Must come last: the GRANT texts use the current name, which the server knows only after the
  // create or rename.
  FGrants.Apply();
}

// Finds the grant to change or adds an empty one, so it does not return null for a missing grant.
// Revoking something never granted may therefore leave an empty entry, which has no change script
// and is left out of GetScript.
TMyGrant *TMyUser::TargetGrant(const QString &dbName, TMyDBObject kind, const QString &objectName) {
  TMyGrant *grant = FGrants.FindHeld(dbName, objectName, kind);
  // Routine grants may be stored with lower-case names, so a second search tries those before a
  // new entry is made.
  if (!grant && (kind == mydboProcedure || kind == mydboFunction))
    grant = FGrants.FindByName(dbName.toLower(), objectName.toLower(), kind);
  // A database grant's name is a pattern: `a_b`.* would also cover aXb. A
  // new one names exactly that database.
  if (!grant)
    grant = FGrants.Add(kind, kind == mydboDatabase ? MyDatabaseGrantPattern(dbName) : dbName,
                        objectName);
  return grant;
}

void TMyUser::GrantPrivilege(TMyPrivilege privilege, const QString &dbName, TMyDBObject kind,
                             const QString &objectName) {
  TargetGrant(dbName, kind, objectName)->GrantPrivilege(privilege);
}

void TMyUser::RevokePrivilege(TMyPrivilege privilege, const QString &dbName, TMyDBObject kind,
                              const QString &objectName) {
  TargetGrant(dbName, kind, objectName)->RevokePrivilege(privilege);
}

// The overload with a column name in place of the kind works on column privileges. The object is
// always looked up as a table, and the column comes before the object in the parameters.
void TMyUser::GrantPrivilege(TMyPrivilege privilege, const QString &dbName,
                             const QString &columnName, const QString &objectName) {
  TargetGrant(dbName, mydboTable, objectName)->GrantColumnPrivilege(privilege, columnName);
}

void TMyUser::RevokePrivilege(TMyPrivilege privilege, const QString &dbName,
                              const QString &columnName, const QString &objectName) {
  TargetGrant(dbName, mydboTable, objectName)->RevokeColumnPrivilege(privilege, columnName);
}

// ---------------------------------------------------------------------------
// The accounts of the host and the host's part in them

TMyUser *TMyUsers::Add() {
  // Starts with a blank name, which the caller has to fill in before Apply; FNew makes Steps
  // create the account instead of renaming it.
  auto user = std::make_unique<TMyUser>(FHost, QString(), QString(), false);
  user->FNew = true;
  // Gives the account a global grant from the start, so that FindGlobalGrant has one on which to
  // set a requirement and limits.
  user->Grants().Add(mydboGlobal, QString(), QString());
  FItems.push_back(std::move(user));
  // The list owns the account; the caller gets a plain pointer and must not delete it.
  return FItems.back().get();
}

// A value already stored in FSSLServer is used without asking the server. Being disconnected or
// failing to read counts as no SSL, in which case RequireText writes no REQUIRE clause instead of
// throwing.
bool TMyHost::SSLServer() {
  if (FSSLServer)
    return *FSSLServer;
  if (!FSession->Connected())
    return false;
  try {
    const TMyRows rows = FSession->ReadRows(QStringLiteral("SHOW VARIABLES LIKE 'have_ssl'"));
    // Each row holds the variable's name and then its value. A missing row, or any value other
    // than YES, such as DISABLED, counts as no.
    return rows.Count() > 0 &&
           rows.Rows.at(0).value(1).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
  } catch (const Exception &) {
    return false;
  }
}

// The features are derived from the server info, so both are replaced together. Otherwise
// statements could be written in the syntax of one server and escaped for another.
void TMyHost::SetServerInfo(const TMyServerInfo &info) {
  FServerInfo = info;
  FSupportedFeatures = CreateSupportedFeatures(info);
}
