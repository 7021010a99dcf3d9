#include "opendialog.h"

#include <QFileDialog>
#include <QFileInfo>

bool OpenDialog::Execute(QWidget *parent)
{
  QFileDialog dialog(parent, title);
  // One look on every desktop, and a name may be typed that names no file yet.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  if (!name.isEmpty()) {
    const QFileInfo remembered(name);
    dialog.setDirectory(remembered.absolutePath());
    dialog.selectFile(remembered.fileName());
  }
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty())
    return false;
  name = chosen.front();
  return true;
}
