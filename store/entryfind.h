#pragma once
// Finding entries by a text in their names and bodies, for the window's find and kwillo-cli's
// alike: the rules of a match, and a search over the store's records on threads of its own.

#include "foldedsearch.h"
#include "recordlist.h"

#include <QByteArray>
#include <QMutex>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct FindRules {
  bool withoutMarks = false;  // ą as a, ł as l, …: as people type who leave the marks out
  bool everyWord = false;     // words between spaces, each anywhere in the entry, in any order
};

// A text matches an entry when it stands in the entry's name or within one body line, letter
// case not counting (LowerCp1250); never across a line's end mark, never after the last one.
class EntryFinder {
public:
  EntryFinder(QByteArrayView text, FindRules rules);

  // Nothing matches an empty text, nor one holding a line end (no line does).
  bool findsNothing() const { return words.empty(); }
  // With one word, a record matches exactly where forEachPlace finds a place.
  size_t wordCount() const { return words.size(); }
  bool matches(QByteArrayView record) const;

  struct Place {
    QByteArrayView line;  // the name or a body line, without its mark
    qsizetype at = -1;    // where in the line a word stands; -1 when none does
    qsizetype size = 0;
    bool inName = false;
  };
  // The first body line where a word stands, or the name when only the name holds one.
  Place firstPlace(QByteArrayView record) const;
  // Each place, the name first and then every body line in order, where some word stands first.
  void forEachPlace(QByteArrayView record, const std::function<void(const Place &)> &use) const;

  // The longest word, which every matching record holds: the one to look for in a whole file.
  const FoldedSearch &longestWord() const { return words[longest]; }

private:
  // The first place in [from, end) where the word stands within a line, or nullptr.
  const char *wordIn(const FoldedSearch &word, const char *from, const char *end) const;
  Place placeIn(QByteArrayView line, bool inName) const;

  std::vector<FoldedSearch> words;
  size_t longest = 0;
};

// The records a search goes through, its own copy: the store may reload or save meanwhile. The
// copy shares the bytes read from the file and the saved records; what it copies is one place
// per record and the list's order.
struct FindSource {
  RecordList records;
  LargeVector<RecordList::Slot> order;  // the name list's items
};

// One search over a source: rows of `order` are taken block by block, in order, by threads of
// the pool; the rows whose records match are handed out in list order, once enough are known to
// fill a screen and again when all are.
class EntrySearch {
public:
  static constexpr size_t FirstHits = 64;

  // `hits` is every matching row of the rows before `rowsDone`; `done` says rowsDone is all of
  // them. Called on a thread of the pool, one call at a time, never after cancel() returned.
  using Report = std::function<void(const std::vector<quint32> &hits, bool done)>;

  static std::shared_ptr<EntrySearch> start(QThreadPool &pool, std::shared_ptr<const FindSource> source,
                                            const EntryFinder &finder, Report report);
  // Stops handing out and makes the threads give up at their next block.
  void cancel();

  EntrySearch(std::shared_ptr<const FindSource> source, const EntryFinder &finder, Report report);

private:
  void scanBlocks();
  void finishBlock(size_t block, std::vector<quint32> blockHits);

  static constexpr size_t BlockRows = 8192;
  const std::shared_ptr<const FindSource> source;
  const EntryFinder finder;
  const size_t blockCount;
  std::atomic<size_t> nextBlock{0};
  std::atomic<bool> stopped{false};

  QMutex lock;  // guards what follows, and the reports
  Report report;
  std::vector<std::vector<quint32>> blockHits;
  std::vector<bool> blockDone;
  size_t donePrefix = 0;
  std::vector<quint32> hits;
  bool firstReported = false;
};
