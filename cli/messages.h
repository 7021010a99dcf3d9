#pragma once
// Everything kwillo-cli says in words, in one place: its help, what it tells on standard error
// and the words of its reports. A change of wording is made here and nowhere else; where the
// window and kwillo-cli must say the same (the letter-case clash, the history's notes), the
// words come from store/.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

struct SaveOutcome;

namespace Message {

// --- the command line

extern const char Help[];
QString HelpHint();
QString ArgumentNotUtf8(int number);
QString OutOfMemory();
QString UnknownOption(const QString &option);
QString UnknownCommand(const QString &command);
QString NoCommand();
QString FileOptionNeedsPath();
QString AtOptionNeedsVersion();
QString TooFewArguments(const QString &command);
QString TooManyArguments(const QString &command);
QString ReplaceOnlyForAddImportRestore();
QString AtOnlyForShowRestore();
QString AllOnlyForRestore();
QString MarkdownOnlyForExport();
QString FindRulesOnlyForFind();
QString TheirsOursOnlyForMerge();
QString TheirsWithOurs();
QString RestoreAllNeedsAt();
QString RestoreAllWithReplace();
QString FindNeedsText();

// --- names and sources

// A name or a file as the messages quote it: „name”.
QString Quoted(const QString &name);
// A message about one source (a file, an entry): "source: text".
QString About(const QString &source, const QString &text);
QString StandardInput();
// The file stem of an entry without a usable name.
QString NoName();

// --- text and the terminal

QString Unstorable(const QString &what, const QString &characters);
QString NotUtf8(const QString &what);
QString CannotWriteOutput();
QString CannotReadInput();
QString CannotReadInput(const QString &error);
QString TypeBodyHint(const QString &name);

// --- the data file

QString NoDataFile(const QString &path);
QString DataFileUnreadable(const QString &path);
QString DataFileUnreadable(const QString &path, int systemError);
QString DataFileTooLarge(const QString &path);
QString DataFileTooManyLines(const QString &path);
QString DataFileCutAtNul(const QString &path);
// What a NUL at `at` hides: skipped when reading, or the reason nothing was written.
QString DataFileCutAtNul(const QString &path, qint64 at, bool forWriting);
QString NoSuchEntry(const QByteArray &name);
// The names the user may have meant.
QString DidYouMean(const QList<QByteArray> &names);
// Why a save was not written (a full disk, a read-only folder, a missing permission named as such).
QString SaveRefusal(const SaveOutcome &outcome, const QString &path);

// --- add, import, edit, rename

QString NothingSaved();
QString NothingImported();
QString NameGivenByFile(const QString &file, const QByteArray &name, const QString &otherFile);
QString EditorQuoteOpen(const QString &variable, const QString &value);
QString EditorNotStarted(const QString &editor, const QString &error);
QString EditorInterrupted(const QString &editor);
QString EditorFailed(const QString &editor, int code);
QString CannotCreateTemporaryFile(const QString &file, const QString &error);
QString TextKeptIn(const QString &file);
QString CannotReadEditedFile(const QString &file, const QString &error);
QString TextUnchanged();
QString ChangedWhileEditing(const QString &name);

// --- export and the files imported

QString NotAFolder(const QString &folder);
QString FolderNotEmpty(const QString &folder);
QString CannotCreateFolder(const QString &folder);
QString CannotCreateFile(const QString &file, const QString &error);
QString CannotWriteFile(const QString &file, const QString &error);
QString CannotSyncFolder(const QString &folder);
QString NoSuchFileOrFolder(const QString &path);
QString CannotReadFile(const QString &what, const QString &error);
QString FileTooLargeForEntry(const QString &what);
QString InvalidHeader(const QString &what);
QString TextBeforeFirstHeading(const QString &what, qsizetype line);
QString CodeBlockOpen(const QString &what, qsizetype line);
QString TextAfterCodeBlock(const QString &what, qsizetype line);
QString NoHeading(const QString &what);

// --- diff and merge

QString NothingMerged();
QString NothingToMerge(const QString &copy);
QString Merged(const QString &copy, qsizetype added, qsizetype marked, QDate date, qsizetype replaced);

// --- the history

QString HistoryEmpty(const QString &path);
QString NoSuchVersion(const QString &id);
QString NoEntryInVersion(const QString &id, const QByteArray &name);
QString CannotReadVersion(const QString &id, const QString &path);
// A line of `history`: a version kept, its time already as text.
QString VersionLine(const QString &id, const QString &time, qsizetype entries, qint64 size, bool changedInPlace);
// The front of a line of `history NAME`, before the entry's first line.
QString EntryChangeLine(const QString &version, const QString &time, bool removed);
QString NoEntryChanges(const QByteArray &name);
QString NoEarlierText(const QByteArray &name);
QString AlreadyHasText(const QByteArray &name);
QString HasOtherText(const QByteArray &name);

}  // namespace Message
