#pragma once

// The server dialects and platforms that the SQL language units, the lexer,
// the formatter and the editor are written for. This program talks to MySQL
// and MariaDB only; the other dialects exist because quoting and letter-case
// rules are chosen by them.

enum TServerType {
  sqlUnknown,
  sqlInterbase6,
  sqlInterbase65,
  sqlInterbase7,
  sqlFirebird1,
  sqlFirebird15,
  sqlFirebird2,
  sqlFirebird21,
  sqlMSSQL7,
  sqlMSSQL2K,
  sqlMSSQL_CS,
  sqlMSSQL_CI,
  sqlOracle,
  sqlPostgreSQL,
  sqlDB2,
  sqlMySQL,
  sqlMySQL5
};

enum TServerPlatform { spWindows, spLinux, spUnknown };

inline bool IsMySqlServerType(TServerType type) {
  return type == sqlMySQL || type == sqlMySQL5;
}

inline bool IsInterbaseServerType(TServerType type) {
  return type >= sqlInterbase6 && type <= sqlFirebird21;
}

inline bool IsMsSqlServerType(TServerType type) {
  return type >= sqlMSSQL7 && type <= sqlMSSQL_CI;
}
