#pragma once

// The dialog of a virtual foreign key: a relation the visual designer keeps
// in its own model and diagram file, never on the server. The same column
// pairing as a foreign key, without rules and without a commit.

#include "objecteditors/AddForeignKeyF.h"

class TfmAddVirtualForeignKey : public TfmAddForeignKey {
  Q_OBJECT
public:
  explicit TfmAddVirtualForeignKey(QWidget *owner = nullptr);

  QString GetLocalizationName() const override { return QStringLiteral("fmAddVirtualForeignKey"); }
  // Fills the dialog from the variables and shows it; on OK they take the
  // chosen name, columns (comma text, a name holding a comma, a blank or a
  // double quote in double quotes), database and table.
  bool Edit(QString &name, QString &ownColumns, bool readOnly, QString &refColumns,
            QString &refTable, QString &refDatabase);
  bool Prepare(QString &name, const QString &ownColumns, const QString &refColumns,
               const QString &refTable, const QString &refDatabase);
  void Collect(QString &name, QString &ownColumns, QString &refColumns, QString &refTable,
               QString &refDatabase) const;

protected:
  bool CommitsKey() const override { return false; }
};

bool ShowAddVirtualForeignKeyDialog(TManagerDatabase *database, QString &name,
                                    const QString &tableName, QString &refColumns,
                                    QString &refTable, QString &refDatabase, QString &ownColumns);
bool ShowEditVirtualForeignKeyDialog(TManagerDatabase *database, QString &name,
                                     const QString &tableName, QString &refColumns,
                                     QString &refTable, QString &refDatabase, QString &ownColumns);
