/*
 * Matches records against the words of a search text and runs that match over a whole source on
 * pool threads. EntryFinder splits and folds the text once; its matching methods are const, so the
 * threads of a search share one finder. EntrySearch::start queues the threads, each takes blocks
 * of rows by an atomic counter, and finishBlock joins their hits in list order under the lock
 * before reporting.
 */
#include "entryfind.h"

#include "entryrecord.h"

#include <QMutexLocker>
#include <QRunnable>

#include <algorithm>
#include <cstring>

namespace {

// The record's end for a search: after its last mark, where a record has one.
const char *searchEnd(QByteArrayView record)
{
  if (record.isEmpty() || record.back() == EntryMark)
    return record.end();
  const qsizetype last = record.lastIndexOf(EntryMark);
  return last < 0 ? record.end() : record.begin() + last + 1;
}

}  // namespace

EntryFinder::EntryFinder(QByteArrayView text, FindRules rules)
{
  if (text.contains('\r') || text.contains('\n'))
    return;
  const ByteFolding &folding = FindFolding(rules.withoutMarks);
  const auto add = [&](QByteArrayView word) {
    if (word.isEmpty())
      return;
    // The index the new word is about to get; of words equally long, the first stays.
    if (!words.empty() && word.size() > words[longest].size())
      longest = words.size();
    words.emplace_back(word, folding);
  };
  if (!rules.everyWord) {
    add(text);
    return;
  }
  // Spaces in a row, or at either end, give empty pieces, which add() drops.
  for (qsizetype from = 0; from <= text.size();) {
    qsizetype space = text.indexOf(' ', from);
    if (space < 0)
      space = text.size();
    add(text.sliced(from, space - from));
    from = space + 1;
  }
}

const char *EntryFinder::wordIn(const FoldedSearch &word, const char *from, const char *end) const
{
  // A hit that covers a mark is not within one line; the search goes on one byte later, as a true
  // hit may overlap it.
  for (const char *at = from; (at = word.find(at, end)) != end; ++at)
    if (!std::memchr(at, EntryMark, size_t(word.size())))
      return at;
  return nullptr;
}

bool EntryFinder::matches(QByteArrayView record) const
{
  if (words.empty())
    return false;
  const char *end = searchEnd(record);
  // The longest word first: it is the likeliest to be missing.
  if (!wordIn(words[longest], record.begin(), end))
    return false;
  for (size_t i = 0; i < words.size(); ++i)
    if (i != longest && !wordIn(words[i], record.begin(), end))
      return false;
  return true;
}

EntryFinder::Place EntryFinder::placeIn(QByteArrayView line, bool inName) const
{
  Place place{line, -1, 0, inName};
  for (const FoldedSearch &word : words) {
    const char *at = word.find(line.begin(), line.end());
    // The leftmost word wins; of two at the same place, the one typed first.
    if (at != line.end() && (place.at < 0 || at - line.begin() < place.at)) {
      place.at = at - line.begin();
      place.size = word.size();
    }
  }
  return place;
}

void EntryFinder::forEachPlace(QByteArrayView record, const std::function<void(const Place &)> &use) const
{
  if (words.size() == 1) {
    // The record searched once, on from the end of each line that holds the word.
    const FoldedSearch &word = words.front();
    const char *const end = searchEnd(record);
    const char *const nameEnd = EntryNameView(record).end();
    // With the word "ab" and the record "ab", mark, "xab", mark, the first hit is at 0, in the
    // name; the search goes on at 3, hits at 4, and gives place 1 in the line "xab".
    for (const char *at = record.begin(); (at = wordIn(word, at, end));) {
      const char *lineEnd = std::find(at, record.end(), EntryMark);
      const char *lineStart = at;
      while (lineStart > record.begin() && lineStart[-1] != EntryMark)
        --lineStart;
      use(Place{QByteArrayView(lineStart, lineEnd), at - lineStart, word.size(), at < nameEnd});
      if (lineEnd == record.end())
        break;
      at = lineEnd + 1;
    }
    return;
  }
  const QByteArrayView name = EntryNameView(record);
  if (const Place p = placeIn(name, true); p.at >= 0)
    use(p);
  // No mark means no body, and `start` below would lie past the record's end.
  if (name.size() == record.size())
    return;
  for (qsizetype start = name.size() + 1, end; (end = record.indexOf(EntryMark, start)) >= 0; start = end + 1)
    if (const Place p = placeIn(record.sliced(start, end - start), false); p.at >= 0)
      use(p);
}

EntryFinder::Place EntryFinder::firstPlace(QByteArrayView record) const
{
  const QByteArrayView name = EntryNameView(record);
  if (name.size() < record.size())
    for (qsizetype start = name.size() + 1, end; (end = record.indexOf(EntryMark, start)) >= 0; start = end + 1)
      if (const Place p = placeIn(record.sliced(start, end - start), false); p.at >= 0)
        return p;
  return placeIn(name, true);
}

// The parameter `source` is moved from first, so the block count reads the member through this->.
// It rounds up: 8193 rows make 2 blocks, the second of one row.
EntrySearch::EntrySearch(std::shared_ptr<const FindSource> source, const EntryFinder &finder, Report report)
    : source(std::move(source)), finder(finder),
      blockCount((this->source->order.size() + BlockRows - 1) / BlockRows), report(std::move(report)),
      blockHits(blockCount), blockDone(blockCount, false)
{
}

std::shared_ptr<EntrySearch> EntrySearch::start(QThreadPool &pool, std::shared_ptr<const FindSource> source,
                                                const EntryFinder &finder, Report report)
{
  auto search = std::make_shared<EntrySearch>(std::move(source), finder, std::move(report));
  // With nothing to search, the one report comes on the calling thread, before start() returns.
  if (search->blockCount == 0 || finder.findsNothing()) {
    search->report({}, true);
    return search;
  }
  const int threads = int(std::min<size_t>(size_t(std::max(1, pool.maxThreadCount())), search->blockCount));
  // Each task holds the search by shared pointer, so it lives until the last of them ends, even if
  // the caller lets go.
  for (int i = 0; i < threads; ++i)
    pool.start(QRunnable::create([search] { search->scanBlocks(); }));
  return search;
}

void EntrySearch::cancel()
{
  // Set before the lock is taken, so that threads stop taking blocks while this waits for a report
  // under way. Reports run under the same non-recursive lock, so one must not call cancel().
  stopped = true;
  QMutexLocker hold(&lock);
  report = nullptr;
}

void EntrySearch::scanBlocks()
{
  const RecordList &records = source->records;
  const auto &order = source->order;
  for (size_t block; !stopped && (block = nextBlock++) < blockCount;) {
    const size_t begin = block * BlockRows;
    const size_t end = std::min(order.size(), begin + BlockRows);
    std::vector<quint32> found;
    for (size_t row = begin; row < end; ++row) {
      // The list's order goes all over the records: the next ones are asked for early.
      if (row + 8 < end) {
        const QByteArrayView ahead = records.view(order[row + 8]);
        __builtin_prefetch(ahead.data());
      }
      if (finder.matches(records.view(order[row])))
        found.push_back(quint32(row));
    }
    finishBlock(block, std::move(found));
  }
}

void EntrySearch::finishBlock(size_t block, std::vector<quint32> found)
{
  QMutexLocker hold(&lock);
  if (!report)
    return;
  blockHits[block] = std::move(found);
  blockDone[block] = true;
  // Blocks finish in any order: with block 1 done before block 0, its hits wait until 0 is done,
  // then both are joined.
  for (; donePrefix < blockCount && blockDone[donePrefix]; ++donePrefix) {
    hits.insert(hits.end(), blockHits[donePrefix].begin(), blockHits[donePrefix].end());
    blockHits[donePrefix] = {};
  }
  const bool done = donePrefix == blockCount;
  // At most one early report, then the final one. The receiver sees `hits` itself, which may grow
  // once the lock is released, so it must copy what it keeps.
  if (done || (!firstReported && hits.size() >= FirstHits)) {
    firstReported = true;
    report(hits, done);
  }
}
