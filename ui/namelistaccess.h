#pragma once
// What screen readers see of the name list: a list whose children are its rows. Qt gives that
// only to its own view classes, so the name list brings its own accessible interface.

#include <QItemSelection>
#include <QModelIndex>

class QAbstractItemView;

// Makes NameListView known to QAccessible; the first call does it, later calls nothing.
void InstallNameListAccess();

// Tell the clients of a name list that its current row moved (while it has the focus) or that
// its selection changed, as QListView does for its own rows, while a screen reader listens.
void NameListFocusMoved(QAbstractItemView *view, const QModelIndex &current);
void NameListSelectionChanged(QAbstractItemView *view, const QItemSelection &selected,
                              const QItemSelection &deselected);
