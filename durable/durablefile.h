#pragma once
// The two steps that make a QSaveFile's replacement durable, for the data file and the settings file.

class QSaveFile;
class QString;

// QSaveFile syncs before its rename but ignores a failed sync; a disk that fills up only when
// the data reaches it must still count as a failed write.
bool SyncToDisk(QSaveFile &file);

// A rename is durable only once its folder is: without this a power cut can bring back the old
// file after a save was reported done. Some file systems cannot sync a folder; the file itself
// is synced already and in place, so that is no failure of the save.
void SyncFolderOf(const QString &filePath);
