#pragma once

#include <QString>

// Files that the Windows-born formats name in any letter case (DATA.DBF
// beside data.dbt, a schema written as Orders.XSD): on Linux the name is
// looked up in its folder without regard to case.

// The existing file of that path, the exact name first, else the first
// entry of its folder whose name matches in any case; empty when none.
QString FindFileAnyCase(const QString &Path);
