#pragma once

// File dialogs that tell the types of the files they list by their names.
//
// Qt's own file dialog works out each listed file's type and icon from the
// file's first bytes: it opens and closes every file of the folder it shows,
// again whenever the folder changes, hidden dialogs too. Closing any
// descriptor of a file drops every POSIX lock the process holds on it, so a
// dialog looking at the folder of the settings store (its database, -wal and
// -shm files) would drop the locks of the store's connections. Another
// program closing the store would then take itself for the store's last user
// and delete the write-ahead log and shared memory from under this one: the
// next use of the store fails with a disk I/O error, later writes are lost.

class QFileDialog;

// The dialog types its files by their names and never opens them.
void TypeFilesByName(QFileDialog *dialog);

// Every file dialog of the application (those of Qt's static functions too)
// types its files by their names, from its first polish on: before the
// dialog lists its folder. Call once, after the application object exists.
void TypeFilesByNameInEveryFileDialog();
